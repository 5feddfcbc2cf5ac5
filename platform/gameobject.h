// Scene objects: a name, a tag, an active flag, a place in a hierarchy, a transform and
// components. Objects are created by scene loads and template copies (platform/scene.h) and
// destroyed with Destroy(), which takes effect at the end of the frame.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object.h"
#include "platform/transform.h"

namespace mower {

class Component;
class TypeInfo;

class GameObject final : public Object {
public:
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string_view name) { name_ = name; }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string_view tag) { tag_ = tag; }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    // The object's own flag, and whether it and every parent are active.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Raises OnEnable/OnDisable (and Awake on first activation) down the subtree at once.
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    GameObject* child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    // Re-parents keeping the local values (worldPositionStays=false) or the world pose.
    void SetParent(GameObject* parent, bool worldPositionStays = false);
    // A path of child names below this object ("background/name"); inactive children count.
    GameObject* Find(std::string_view path) const;
    // Path from the scene root, names joined with '/'.
    std::string Path() const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();

    // The scene this object belongs to (survivors of scene loads belong to none).
    int sceneHandle() const { return scene_; }

    // Components.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // The same list into the caller's storage (cleared first), for callers that keep it.
    template <class T>
    void GetComponentsInChildren(bool includeInactive, std::vector<Component*>& out) const {
        out.clear();
        CollectInChildren(T::StaticType(), includeInactive, out);
    }
    template <class T>
    std::vector<T*> GetComponents() const;
    Component* GetComponentByName(std::string_view typeName) const;
    // Adds a component of a registered type; Awake/OnEnable run at once when the object is active.
    template <class T>
    T* AddComponent();
    Component* AddComponentByName(std::string_view typeName);

private:
    friend class World;
    GameObject();

    Component* FindComponent(const TypeInfo& type) const;
    void CollectInChildren(const TypeInfo& type, bool includeInactive, std::vector<Component*>& out) const;
    // The first of what CollectInChildren would list, without a list.
    Component* FindInChildren(const TypeInfo& type, bool includeInactive) const;
    Component* AddComponentOfType(const TypeInfo& type);

    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // cached; kept by the world as activation propagates
    bool awakeDone_ = false;          // set once the object has been active (Awake ran for its components)
    int scene_ = -1;
    Transform transform_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

// Creates an empty object under `parent` (or as a root of the active scene).
GameObject* CreateGameObject(std::string_view name, GameObject* parent = nullptr);
// Marks the object (and its subtree) or the component for destruction at the end of the frame.
// Deferred so that a component may destroy itself, or its contact partner, from a callback.
void Destroy(GameObject* object);
void Destroy(Component* component);
// Object lookups over the loaded scenes (and the survivors). Only active objects are found.
GameObject* FindWithTag(std::string_view tag);
std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
// A path whose first name is a root of a loaded scene ("GameUI/GameScreen/timer"); active only.
GameObject* FindByPath(std::string_view path);

}  // namespace mower

#include "platform/component.h"

namespace mower {

template <class T>
T* GameObject::GetComponent() const {
    return static_cast<T*>(FindComponent(T::StaticType()));
}
template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (c->typeInfo().IsA(T::StaticType())) out.push_back(static_cast<T*>(c.get()));
    return out;
}
template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    return static_cast<T*>(FindInChildren(T::StaticType(), includeInactive));
}
template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<Component*> found;
    CollectInChildren(T::StaticType(), includeInactive, found);
    std::vector<T*> out;
    out.reserve(found.size());
    for (Component* c : found) out.push_back(static_cast<T*>(c));
    return out;
}
template <class T>
T* GameObject::AddComponent() {
    return static_cast<T*>(AddComponentOfType(T::StaticType()));
}

}  // namespace mower
