// Scene loading by name or build index, the survivors of scene loads, and live-object copies.
#include <algorithm>

#include "engine/core/scene_data.h"
#include "engine/core/world.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/resources.h"
#include "platform/scene.h"

namespace mower {
namespace {
std::vector<std::string> BuildList() {
    std::vector<std::string> out;
    JsonValue list = Resources::LoadJson("scenes/build");
    for (std::size_t i = 0; i < list.Size(); ++i) out.push_back(list[i].AsString());
    return out;
}
}  // namespace

void SceneManager::LoadScene(std::string_view name) { World::Get().RequestLoad(std::string(name), nullptr); }

void SceneManager::LoadScene(int buildIndex) {
    std::string name = SceneNameByBuildIndex(buildIndex);
    if (name.empty()) {
        Log::Error("LoadScene: no scene at build index " + std::to_string(buildIndex));
        return;
    }
    LoadScene(name);
}

std::shared_ptr<AsyncLoad> SceneManager::LoadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncLoad>();
    World::Get().RequestLoad(std::string(name), op);
    return op;
}

std::string SceneManager::ActiveSceneName() { return World::Get().activeSceneName(); }
int SceneManager::SceneCountInBuildSettings() { return static_cast<int>(BuildList().size()); }

std::string SceneManager::SceneNameByBuildIndex(int index) {
    auto list = BuildList();
    return index >= 0 && index < static_cast<int>(list.size()) ? list[index] : std::string();
}

bool SceneManager::SceneExists(std::string_view name) {
    return Resources::Exists("scenes/" + std::string(name) + ".json");
}

std::vector<GameObject*> SceneManager::RootObjects() { return World::Get().Roots(); }

void DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    if (object->parent()) object->SetParent(nullptr, true);
    World::Get().MarkSurvivor(object);
}

namespace {
void CopyFields(const TypeInfo& type, Component* from, Component* to) {
    for (const TypeInfo* t = &type; t; t = t->base()) {
        for (const FieldDesc& f : t->fields()) {
            if (f.isStatic) continue;
            void* dst = f.address(to);
            const void* src = f.address(from);
            switch (f.kind) {
                case FieldKind::Bool: *static_cast<bool*>(dst) = *static_cast<const bool*>(src); break;
                case FieldKind::Int:
                case FieldKind::Enum: *static_cast<int*>(dst) = *static_cast<const int*>(src); break;
                case FieldKind::Float: *static_cast<float*>(dst) = *static_cast<const float*>(src); break;
                case FieldKind::Double: *static_cast<double*>(dst) = *static_cast<const double*>(src); break;
                case FieldKind::String:
                    *static_cast<std::string*>(dst) = *static_cast<const std::string*>(src);
                    break;
                case FieldKind::Vec2: *static_cast<glm::vec2*>(dst) = *static_cast<const glm::vec2*>(src); break;
                case FieldKind::Vec3: *static_cast<glm::vec3*>(dst) = *static_cast<const glm::vec3*>(src); break;
                case FieldKind::Color: *static_cast<Color*>(dst) = *static_cast<const Color*>(src); break;
                case FieldKind::ObjectRef:
                case FieldKind::ComponentRef:
                    *static_cast<Ref<Component>*>(dst) = *static_cast<const Ref<Component>*>(src);
                    break;
                case FieldKind::Template:
                    *static_cast<TemplateRef*>(dst) = *static_cast<const TemplateRef*>(src);
                    break;
                case FieldKind::Material: *static_cast<Material*>(dst) = *static_cast<const Material*>(src); break;
                case FieldKind::Event: *static_cast<UiEvent*>(dst) = *static_cast<const UiEvent*>(src); break;
                case FieldKind::List: {
                    // Lists copy element by element through the same switch.
                    std::size_t n = f.list->size(src);
                    f.list->resize(dst, n);
                    for (std::size_t i = 0; i < n; ++i) {
                        void* d = f.list->at(dst, i);
                        const void* s = f.list->at(const_cast<void*>(src), i);
                        switch (f.list->element) {
                            case FieldKind::Bool: *static_cast<bool*>(d) = *static_cast<const bool*>(s); break;
                            case FieldKind::Int:
                            case FieldKind::Enum: *static_cast<int*>(d) = *static_cast<const int*>(s); break;
                            case FieldKind::Float: *static_cast<float*>(d) = *static_cast<const float*>(s); break;
                            case FieldKind::Double: *static_cast<double*>(d) = *static_cast<const double*>(s); break;
                            case FieldKind::String:
                                *static_cast<std::string*>(d) = *static_cast<const std::string*>(s);
                                break;
                            case FieldKind::Vec2: *static_cast<glm::vec2*>(d) = *static_cast<const glm::vec2*>(s); break;
                            case FieldKind::Vec3: *static_cast<glm::vec3*>(d) = *static_cast<const glm::vec3*>(s); break;
                            case FieldKind::Color: *static_cast<Color*>(d) = *static_cast<const Color*>(s); break;
                            case FieldKind::ObjectRef:
                            case FieldKind::ComponentRef:
                                *static_cast<Ref<Component>*>(d) = *static_cast<const Ref<Component>*>(s);
                                break;
                            case FieldKind::Template:
                                *static_cast<TemplateRef*>(d) = *static_cast<const TemplateRef*>(s);
                                break;
                            case FieldKind::Material:
                                *static_cast<Material*>(d) = *static_cast<const Material*>(s);
                                break;
                            case FieldKind::Event:
                            case FieldKind::List: break;
                        }
                    }
                    break;
                }
            }
        }
    }
}

GameObject* CloneTree(GameObject* original, GameObject* parent, int scene) {
    World& w = World::Get();
    GameObject* copy = w.NewObject(original->name(), parent, scene);
    copy->SetTag(original->tag());
    World::SetActiveFlag(copy, original->activeSelf());
    copy->transform().localPosition = original->transform().localPosition;
    copy->transform().localRotation = original->transform().localRotation;
    copy->transform().localScale = original->transform().localScale;
    for (auto& c : original->components()) {
        if (!c->typeInfo().CanCreate()) continue;
        Component* nc = w.NewComponent(copy, c->typeInfo());
        if (!nc) continue;
        CopyFields(c->typeInfo(), c.get(), nc);
        World::SetEnabledFlag(nc, c->enabled());
    }
    for (GameObject* child : original->children()) CloneTree(child, copy, scene);
    return copy;
}
}  // namespace

GameObject* Instantiate(GameObject* original, GameObject* parent) {
    if (!original) {
        Log::Error("Instantiate: no object to copy");
        return nullptr;
    }
    // References into the original tree keep pointing at the original, unlike template copies.
    GameObject* copy = CloneTree(original, parent, World::Get().activeScene());
    World::Get().ActivateNewTree(copy);
    return copy;
}

}  // namespace mower
