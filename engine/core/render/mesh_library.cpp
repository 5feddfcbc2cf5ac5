// Model files: {"parts": [{"primitive": "cube", "position": [x,y,z], "rotation": [x,y,z] (degrees),
// "scale": [x,y,z] or a number, "color": [r,g,b(,a)] or "#rrggbb"}]}. A bad part is reported and
// left out; the rest of the model still builds, so one typo does not blank a house.
#include "engine/core/render/mesh_library.h"

#include <map>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/render/primitives.h"
#include "engine/core/render/render_json.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/transform.h"

namespace mower {

namespace {

std::map<std::string, std::shared_ptr<Mesh>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<Mesh>, std::less<>> cache;
    return cache;
}

bool ReadPart(const JsonValue& part, const std::string& where, glm::mat4& m, Color& tint,
              std::string& primitive) {
    if (!part.IsObject()) {
        Log::Error(where + ": a part is a JSON object");
        return false;
    }
    primitive = part["primitive"].AsString();
    if (!IsPrimitiveName(primitive)) {
        Log::Error(where + ": unknown primitive \"" + primitive + "\" (cube, cylinder, sphere, plane, cone)");
        return false;
    }
    glm::vec3 pos{0.0f}, rot{0.0f}, scale{1.0f};
    bool ok = true;
    if (part.Has("position")) ok &= render_json::ReadVec<3>(part["position"], pos);
    if (part.Has("rotation")) ok &= render_json::ReadVec<3>(part["rotation"], rot);
    if (part.Has("scale")) {
        if (part["scale"].IsNumber())
            scale = glm::vec3(static_cast<float>(part["scale"].AsNumber()));
        else
            ok &= render_json::ReadVec<3>(part["scale"], scale);
    }
    if (part.Has("color")) ok &= render_json::ReadColor(part["color"], tint);
    if (!ok) {
        Log::Error(where + ": a position, rotation, scale or color of the wrong form: " + part.Dump());
        return false;
    }
    m = glm::translate(glm::mat4(1.0f), pos) * glm::mat4_cast(QuatFromEuler(rot)) *
        glm::scale(glm::mat4(1.0f), scale);
    return true;
}

std::shared_ptr<Mesh> LoadModel(std::string_view name) {
    std::string file = "models/" + std::string(name);
    if (!Resources::Exists(file + ".json")) {
        Log::Error("missing mesh " + std::string(name) + ": not a primitive and no " + file + ".json");
        return nullptr;
    }
    JsonValue doc = Resources::LoadJson(file);
    if (!doc) return nullptr;  // the loader named the place of the error
    JsonValue parts = doc["parts"];
    if (!parts.IsArray()) {
        Log::Error("model " + std::string(name) + ": expected {\"parts\": [...]}");
        return nullptr;
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->name = name;
    // The parts first, then one list of each of the exact size: a house of a hundred parts is
    // not copied a hundred times while it grows.
    struct Part {
        const Mesh* shape;
        glm::mat4 m;
        Color tint;
    };
    std::map<std::string, std::unique_ptr<Mesh>> shapes;
    std::vector<Part> placed;
    std::size_t vertices = 0, indices = 0;
    for (std::size_t i = 0; i < parts.Size(); ++i) {
        glm::mat4 m;
        Color tint;
        std::string primitive;
        if (!ReadPart(parts[i], "model " + std::string(name) + " part " + std::to_string(i), m, tint,
                      primitive))
            continue;
        auto& shape = shapes[primitive];
        if (!shape) shape = MakePrimitive(primitive);
        placed.push_back({shape.get(), m, tint});
        vertices += shape->vertices().size();
        indices += shape->triangles().size();
    }
    MeshLists lists;
    lists.vertices.reserve(vertices);
    lists.normals.reserve(vertices);
    lists.uv.reserve(vertices);
    lists.colors.reserve(vertices);
    lists.triangles.reserve(indices);
    for (const Part& p : placed) AppendMesh(lists, *p.shape, p.m, p.tint);
    if (!placed.empty()) lists.MoveInto(*mesh);
    return mesh;
}

}  // namespace

std::shared_ptr<Mesh> MeshLibrary::Get(std::string_view name) {
    if (name.empty()) return nullptr;
    // Primitives do not depend on the resources folder; models do.
    std::string key =
        IsPrimitiveName(name) ? std::string(name) : Resources::Root() + '\n' + std::string(name);
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::shared_ptr<Mesh> mesh;
    if (IsPrimitiveName(name))
        mesh = std::shared_ptr<Mesh>(MakePrimitive(name));
    else
        mesh = LoadModel(name);
    if (mesh) mesh->MarkShared();
    cache.emplace(std::move(key), mesh);  // a miss is remembered too: one log line per name
    return mesh;
}

void MeshLibrary::ClearCache() {
    Cache().clear();
}

}  // namespace mower
