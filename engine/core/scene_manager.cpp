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
// Passes scene load requests to the World by name, turning a build index into a name through the
// resource list read here, and copies live object trees. The list is asked for again on each call,
// so an index is a position in the list as it reads then. Copying has two stages: CloneTree builds
// objects, components and field values recursively, and Instantiate activates the finished tree.
// CopyFields and CopyValue move the field data by its reflected kind.
std::vector<std::string> BuildList() {
    std::vector<std::string> out;
    JsonValue list = Resources::LoadJson("scenes/build");
    for (std::size_t i = 0; i < list.Size(); ++i) out.push_back(list[i].AsString());
    return out;
}
}  // namespace

void SceneManager::LoadScene(std::string_view name) {
    World::Get().RequestLoad(std::string(name), nullptr);
}

void SceneManager::LoadScene(int buildIndex) {
    std::string name = SceneNameByBuildIndex(buildIndex);
    // An empty name covers both an index outside the list and an entry that is itself empty; no
    // load is requested for either.
    if (name.empty()) {
        Log::Error("LoadScene: no scene at build index " + std::to_string(buildIndex));
        return;
    }
    LoadScene(name);
}

std::shared_ptr<AsyncLoad> SceneManager::LoadSceneAsync(std::string_view name) {
    // The World's request and the caller get the same AsyncLoad, so the caller follows the very
    // object that went with the request.
    auto op = std::make_shared<AsyncLoad>();
    World::Get().RequestLoad(std::string(name), op);
    return op;
}

std::string SceneManager::ActiveSceneName() {
    return World::Get().activeSceneName();
}
int SceneManager::SceneCountInBuildSettings() {
    return static_cast<int>(BuildList().size());
}

std::string SceneManager::SceneNameByBuildIndex(int index) {
    auto list = BuildList();
    return index >= 0 && index < static_cast<int>(list.size()) ? list[index] : std::string();
}

bool SceneManager::SceneExists(std::string_view name) {
    // Looks for the scene's file only. The build list is not consulted, so a scene can exist here
    // without having an index.
    return Resources::Exists("scenes/" + std::string(name) + ".json");
}

std::vector<GameObject*> SceneManager::RootObjects() {
    return World::Get().Roots();
}

void DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // A child leaves its parent before it is marked, so it does not hang below an object that is
    // not marked itself.
    if (object->parent()) object->SetParent(nullptr, true);
    World::Get().MarkSurvivor(object);
}

namespace {
// Both pointers must really point to a T, since the cast checks nothing; CopyValue picks T from
// the field's kind.
template <class T>
void Assign(void* dst, const void* src) {
    *static_cast<T*>(dst) = *static_cast<const T*>(src);
}

// One value of a reflected kind; lists copy element by element through the same switch.
void CopyValue(FieldKind kind, const ListOps* list, void* dst, const void* src) {
    switch (kind) {
        case FieldKind::Bool:
            Assign<bool>(dst, src);
            break;
        case FieldKind::Int:
        case FieldKind::Enum:
            Assign<int>(dst, src);
            break;
        case FieldKind::Float:
            Assign<float>(dst, src);
            break;
        case FieldKind::Double:
            Assign<double>(dst, src);
            break;
        case FieldKind::String:
            Assign<std::string>(dst, src);
            // Counts strings written through reflection; a list of three strings adds three, since
            // each element passes through this case.
            ++detail::reflectedStringWrites;
            break;
        case FieldKind::Vec2:
            Assign<glm::vec2>(dst, src);
            break;
        case FieldKind::Vec3:
            Assign<glm::vec3>(dst, src);
            break;
        case FieldKind::Color:
            Assign<Color>(dst, src);
            break;
        // Every Ref<T> has the same layout.
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
            Assign<Ref<Component>>(dst, src);
            break;
        case FieldKind::Template:
            Assign<TemplateRef>(dst, src);
            break;
        case FieldKind::Material:
            Assign<Material>(dst, src);
            break;
        case FieldKind::Event:
            Assign<UiEvent>(dst, src);
            break;
        case FieldKind::List: {
            // Without list operations the elements cannot be counted or reached, so the target
            // stays as it is. Elements are copied with a null list, so a list inside a list stops
            // here too.
            if (!list) break;
            std::size_t n = list->size(src);
            list->resize(dst, n);
            for (std::size_t i = 0; i < n; ++i)
                CopyValue(list->element, nullptr, list->at(dst, i), list->at(const_cast<void*>(src), i));
            break;
        }
    }
}

// Climbs from the given type through its bases, so inherited fields are copied too. Both
// components must be of that type, as each field's address is worked out in both. Static fields
// are skipped because they belong to the class, not to either object.
void CopyFields(const TypeInfo& type, Component* from, Component* to) {
    for (const TypeInfo* t = &type; t; t = t->base())
        for (const FieldDesc& f : t->fields())
            if (!f.isStatic) CopyValue(f.kind, f.list, f.address(to), f.address(from));
}

GameObject* CloneTree(GameObject* original, GameObject* parent, int scene) {
    World& w = World::Get();
    GameObject* copy = w.NewObject(original->name(), parent, scene);
    copy->SetTag(original->tag());
    World::SetActiveFlag(copy, original->activeSelf());
    copy->transform().SetLocalPosition(original->transform().localPosition());
    copy->transform().SetLocalRotation(original->transform().localRotation());
    copy->transform().SetLocalScale(original->transform().localScale());
    for (auto& c : original->components()) {
        // A component that cannot be created is left out, and the rest of the object is still
        // copied.
        if (!c->typeInfo().CanCreate()) continue;
        Component* nc = w.NewComponent(copy, c->typeInfo());
        if (!nc) continue;
        CopyFields(c->typeInfo(), c.get(), nc);
        World::SetEnabledFlag(nc, c->enabled());
    }
    // Children come after their parent because each call needs the copied parent to attach to.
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
    // Activation waits until the whole tree is copied, so whatever it runs finds the fields,
    // enabled flags and children in place.
    World::Get().ActivateNewTree(copy);
    return copy;
}

}  // namespace mower
