// Reading the build configuration assets; ids come from the build settings, never the data.
#include "progression/ProjectConfig.h"

#include "platform/json.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "progression/Var.h"
#include "services/BuildSettings.h"

namespace mower {

namespace {

// Builds configuration records from JSON documents that can inherit from one another. Each Load
// creates the record through LoadAs, then ReadCommon applies the chain of bases from the deepest
// up, so nearer documents override farther ones. The Read helpers leave a field alone when its
// member is absent, and that is what lets inherited values and defaults survive.
constexpr int kMaxBaseDepth = 4;  // a base chain longer than this is a loop in the data

std::string Folder() {
    return std::string(Var::kProject) + "/ScriptableObjects/";
}

// A text member, or {"setting": KEY} for a value from the build settings.
void ReadText(const JsonValue& obj, const char* member, std::string& out, const std::string& where) {
    const JsonValue v = obj[member];
    if (v.IsNull()) return;
    if (v.IsString()) {
        out = v.AsString();
    } else if (v.IsObject() && v["setting"].IsString()) {
        const std::string key = v["setting"].AsString();
        // An unset key is logged, yet the field still takes whatever Get returns for it, replacing
        // an inherited value.
        if (!BuildSettings::Has(key)) Log::Error(where + ": build setting \"" + key + "\" is not set");
        out = BuildSettings::Get(key);
    } else {
        Log::Error(where + ": " + member + " is not a text");
    }
}

// A value of the wrong type is logged and the field keeps what it had.
void ReadBool(const JsonValue& obj, const char* member, bool& out, const std::string& where) {
    const JsonValue v = obj[member];
    if (v.IsNull()) return;
    if (v.IsBool())
        out = v.AsBool();
    else
        Log::Error(where + ": " + member + " is not true or false");
}

void ReadInt(const JsonValue& obj, const char* member, int& out, const std::string& where) {
    const JsonValue v = obj[member];
    if (v.IsNull()) return;
    if (v.IsNumber())
        out = v.AsInt();
    else
        Log::Error(where + ": " + member + " is not a number");
}

// Anything but an object comes back as null, so callers need just one IsObject test. A null
// document passes without a log line here.
JsonValue LoadDoc(const std::string& resource) {
    JsonValue doc = Resources::LoadJson(resource);
    if (!doc.IsNull() && !doc.IsObject()) {
        Log::Error("config " + resource + " is not an object");
        return {};
    }
    return doc;
}

// The record is created and named before reading, so a failed read still gives a usable one with
// default fields. The document goes out through doc for the caller to apply.
template <class T>
std::shared_ptr<T> LoadAs(std::string_view resource, const char* fallbackName, JsonValue& doc) {
    auto cfg = std::make_shared<T>();
    cfg->resource = resource.empty() ? Folder() + fallbackName : std::string(resource);
    doc = LoadDoc(cfg->resource);
    return cfg;
}

}  // namespace

void ProjectConfig::ReadCommon(const JsonValue& doc, int depth) {
    if (doc["base"].IsString()) {
        // Depths 0 to 3 may load a base, so a document that names itself is read five times in all
        // before the chain is cut.
        if (depth >= kMaxBaseDepth) {
            Log::Error("config " + resource + ": base chain too long; base ignored");
        } else if (JsonValue base = LoadDoc(doc["base"].AsString()); base.IsObject()) {
            // The base goes first so that this document can overwrite it: Version "1" in the base
            // and "2" here ends as "2", and with no Version here it stays "1".
            ReadCommon(base, depth + 1);
        }
    }
    ReadBool(doc, "ApplyKeyOnStart", ApplyKeyOnStart, resource);
    ReadBool(doc, "ApplyInfoOnStart", ApplyInfoOnStart, resource);
    const JsonValue g = doc["General"];
    // Without a General block here, the values a base supplied stay in place.
    if (!g.IsObject()) return;
    ReadText(g, "CompanyName", General.CompanyName, resource);
    // The data must use this exact spelling of the member, or the field is silently left unset.
    ReadText(g, "ProdutName", General.ProdutName, resource);
    ReadText(g, "BundleIdentifier", General.BundleIdentifier, resource);
    ReadText(g, "Version", General.Version, resource);
    ReadInt(g, "BundleVersionCode", General.BundleVersionCode, resource);
    ReadText(g, "NetworkAAppId", General.NetworkAAppId, resource);
    ReadText(g, "Intersitial", General.Intersitial, resource);
    ReadText(g, "Banner", General.Banner, resource);
    ReadText(g, "Rewarded", General.Rewarded, resource);
    ReadText(g, "NetworkBGameId", General.NetworkBGameId, resource);
    ReadText(g, "IntersitialTag", General.IntersitialTag, resource);
    ReadText(g, "RewardedTag", General.RewardedTag, resource);
    ReadText(g, "TextPath", General.TextPath, resource);
    ReadText(g, "LocalizatorPath", General.LocalizatorPath, resource);
}

std::shared_ptr<const ProjectConfig> ProjectConfig::Load(std::string_view resource) {
    JsonValue doc;
    auto cfg = LoadAs<ProjectConfig>(resource, "ProjectConfig", doc);
    if (doc.IsObject()) cfg->ReadCommon(doc, 0);
    return cfg;
}

std::shared_ptr<const AndroidProjectConfig> AndroidProjectConfig::Load(std::string_view resource) {
    JsonValue doc;
    auto cfg = LoadAs<AndroidProjectConfig>(resource, "AndroidProjectConfig", doc);
    if (!doc.IsObject()) return cfg;
    cfg->ReadCommon(doc, 0);
    // Taken from the top document alone: ReadCommon follows the bases for the shared fields and
    // does not carry this block over.
    const JsonValue a = doc["Android"];
    const std::string& where = cfg->resource;
    ReadBool(a, "CustomKeyStore", cfg->Android.CustomKeyStore, where);
    ReadText(a, "KeyData", cfg->Android.KeyData, where);
    ReadBool(a, "EnableZentrix", cfg->Android.EnableZentrix, where);
    ReadText(a, "ZentrixId", cfg->Android.ZentrixId, where);
    ReadBool(a, "EnableServices", cfg->Android.EnableServices, where);
    ReadText(a, "PlayServicesId", cfg->Android.PlayServicesId, where);
    return cfg;
}

std::shared_ptr<const IOSProjectConfig> IOSProjectConfig::Load(std::string_view resource) {
    JsonValue doc;
    auto cfg = LoadAs<IOSProjectConfig>(resource, "IOSProjectConfig", doc);
    // Just the shared fields are filled here; a missing document leaves the defaults.
    if (doc.IsObject()) cfg->ReadCommon(doc, 0);
    return cfg;
}

}  // namespace mower
