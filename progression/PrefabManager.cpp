// The template catalogue: names from data, templates loaded once, missing ones listed once.
#include "progression/PrefabManager.h"

#include "platform/json.h"
#include "platform/log.h"
#include "platform/resources.h"

namespace mower {

namespace {

// Turns a JSON document of template names into loaded templates. PrefabManager::Load passes one
// Loader through all its members, so the names that could not be found gather in a single list,
// which it logs at the end. One reads a single name and List an array of them, and both keep the
// name when the template itself is not available.
struct Loader {
    std::vector<std::string> missing;

    TemplateRef One(const JsonValue& doc, const char* member) {
        TemplateRef ref;
        const JsonValue v = doc[member];
        if (v.IsNull()) {
            missing.push_back(std::string(member) + " (not set)");
            return ref;
        }
        // An empty name is logged here as a data error and stays out of the missing list.
        ref.name = v.AsString();
        if (ref.name.empty()) {
            Log::Error(std::string("PrefabManager: ") + member + " is not a template name");
            return ref;
        }
        // Checked first so that templates still to be made give one summary line, not one each.
        if (!Resources::Exists(ref.name + ".json")) {
            missing.push_back(ref.name);
            return ref;
        }
        TemplateRef loaded = Resources::LoadTemplate(ref.name);
        // The resource exists but may still yield no data; the caller then gets the bare name.
        return loaded.data ? loaded : ref;
    }

    std::vector<TemplateRef> List(const JsonValue& doc, const char* member) {
        std::vector<TemplateRef> out;
        const JsonValue v = doc[member];
        if (!v.IsArray()) {
            if (!v.IsNull()) Log::Error(std::string("PrefabManager: ") + member + " is not a list");
            return out;
        }
        for (std::size_t i = 0; i < v.Size(); ++i) {
            TemplateRef ref;
            ref.name = v[i].AsString();
            if (ref.name.empty()) {
                Log::Error(std::string("PrefabManager: ") + member + "[" + std::to_string(i) +
                           "] is not a template name");
            } else if (!Resources::Exists(ref.name + ".json")) {
                missing.push_back(ref.name);
            } else if (TemplateRef loaded = Resources::LoadTemplate(ref.name); loaded.data) {
                ref = loaded;
            }
            // Pushed even when empty, so the result has as many entries as the array and indexes
            // match: three names with the second missing still give three.
            out.push_back(std::move(ref));
        }
        return out;
    }
};

}  // namespace

std::shared_ptr<const PrefabManager> PrefabManager::Load(std::string_view resource) {
    auto pm = std::make_shared<PrefabManager>();
    pm->resource = std::string(resource);
    JsonValue doc = Resources::LoadJson(resource);
    if (!doc.IsObject()) {
        if (!doc.IsNull()) Log::Error("PrefabManager: " + pm->resource + " is not an object");
        // Callers get a non-null catalogue even when the document is absent or malformed.
        return pm;  // every template empty
    }
    Loader l;
    pm->Rate = l.One(doc, "Rate");
    pm->NewbieQuest = l.One(doc, "NewbieQuest");
    pm->QuestUp = l.One(doc, "QuestUp");
    pm->RankUp = l.One(doc, "RankUp");
    pm->ScoreAdd = l.One(doc, "ScoreAdd");
    pm->Skull = l.One(doc, "Skull");
    pm->Enemy = l.List(doc, "Enemy");
    pm->Tree = l.List(doc, "Tree");
    pm->BoostSpeed = l.One(doc, "BoostSpeed");
    pm->BoostExp = l.One(doc, "BoostExp");
    if (!l.missing.empty()) {
        std::string names;
        // Names appear in load order, and one listed twice is counted twice.
        for (const std::string& n : l.missing) names += (names.empty() ? "" : ", ") + n;
        Log::Info("PrefabManager: " + std::to_string(l.missing.size()) + " templates not found: " + names);
    }
    return pm;
}

}  // namespace mower
