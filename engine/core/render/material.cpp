// Materials by resource name, cached per resources folder. A material file lists only what
// differs from the default look; a key we do not know is reported, since it is usually a typo.
#include <map>

#include "engine/core/render/render_json.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/resources.h"

namespace mower {

namespace {

std::map<std::string, Material, std::less<>>& Cache() {
    static std::map<std::string, Material, std::less<>> cache;
    return cache;
}

Material Parse(std::string_view name, const JsonValue& doc) {
    Material m;
    m.name = name;
    const std::string where = "material " + std::string(name) + ": ";
    if (!doc.IsObject()) {
        Log::Error(where + "expected a JSON object; using the default look");
        return m;
    }
    for (const std::string& key : doc.MemberNames()) {
        JsonValue v = doc[key];
        bool ok = true;
        if (key == "color") {
            ok = render_json::ReadColor(v, m.color);
        } else if (key == "texture") {
            ok = v.IsString();
            m.mainTexture = v.AsString();
        } else if (key == "textureScale") {
            ok = render_json::ReadVec<2>(v, m.mainTextureScale);
        } else if (key == "transparent" || key == "seeThrough" || key == "unlit" || key == "decal") {
            ok = v.IsBool();
            bool flag = v.AsBool();
            (key == "transparent"  ? m.transparent
             : key == "seeThrough" ? m.seeThrough
             : key == "decal"      ? m.decal
                                   : m.unlit) = flag;
        } else if (key == "pattern") {
            ok = v.IsString() && (v.AsString() == "lawn" || v.AsString() == "mown" || v.AsString().empty());
            if (ok) m.pattern = v.AsString();
        } else if (key != "note") {
            Log::Error(where + "unknown key \"" + key + "\" ignored");
            continue;
        }
        if (!ok) Log::Error(where + "\"" + key + "\" has a value of the wrong type: " + v.Dump());
    }
    // A see-through material blends by its nature.
    if (m.seeThrough || m.decal) m.transparent = true;
    return m;
}

}  // namespace

Material Material::Load(std::string_view name) {
    if (name.empty()) return {};
    std::string key = Resources::Root() + '\n' + std::string(name);
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::string file = "materials/" + std::string(name);
    if (!Resources::Exists(file + ".json")) {
        Log::Error("missing material " + std::string(name) + " (" + file + ".json)");
        cache.emplace(std::move(key), Material{});  // one line per missing name, not per use
        return {};
    }
    JsonValue doc = Resources::LoadJson(file);
    // A malformed file already logged its place; remember the empty answer too.
    Material m = doc ? Parse(name, doc) : Material{};
    cache.emplace(std::move(key), m);
    return m;
}

void Material::ClearCache() {
    Cache().clear();
}

}  // namespace mower
