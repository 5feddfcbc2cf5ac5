// Game objects: hierarchy, lookups and component access.
#include "platform/gameobject.h"

#include <algorithm>

#include "engine/core/world.h"
#include "platform/log.h"

namespace mower {

// Keeps the object tree searchable and leaves changes of lifetime and activity to the World
// singleton. Searches walk children_ and components_ directly, while creation, activation,
// reparenting and destruction go through the world. Component lookups pass over those pending
// destruction, so a caller does not get one that is on its way out. Returned pointers are
// non-owning.
GameObject::GameObject() : transform_(this) {}
GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    World::Get().SetActive(this, active);
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    World::Get().SetParent(this, parent, worldPositionStays);
}

// Descends one path part at a time, taking the first child with that name and never backtracking
// to a namesake. Empty parts are skipped, so "a//b" equals "a/b" and an empty path returns this
// object. Inactive children are found too.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* node = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const GameObject* next = nullptr;
        for (GameObject* c : node->children_)
            if (c->name_ == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        node = next;
    }
    return const_cast<GameObject*>(node);
}

std::string GameObject::Path() const {
    std::string path = name_;
    for (GameObject* p = parent_; p; p = p->parent_) path = p->name_ + "/" + path;
    return path;
}

// Roots have no parent list, so their position comes from the world's root list; -1 means the
// object is not in its list.
int GameObject::SiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : World::Get().Roots();
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void GameObject::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& list = parent_->children_;
    std::erase(list, this);
    // Clamped after the removal, against the shortened list: moving a in [a, b, c] to 5 leaves [b,
    // c], clamps to 2 and gives [b, c, a].
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
    World::Get().StructureChanged();
}

void GameObject::SetAsLastSibling() {
    // The size still counts this object, so it is one too high and relies on the clamp in
    // SetSiblingIndex.
    SetSiblingIndex(parent_ ? static_cast<int>(parent_->children_.size()) : 0);
}

// IsA lets a request for a base type match a derived component; the first match in list order
// wins.
Component* GameObject::FindComponent(const TypeInfo& type) const {
    for (auto& c : components_)
        if (c->typeInfo().IsA(type) && !c->PendingDestroy()) return c.get();
    return nullptr;
}

Component* GameObject::GetComponentByName(std::string_view typeName) const {
    const TypeInfo* type = FindType(typeName);
    return type ? FindComponent(*type) : nullptr;
}

void GameObject::CollectInChildren(const TypeInfo& type, bool includeInactive,
                                   std::vector<Component*>& out) const {
    // An inactive object cuts off its whole subtree, not just its own components.
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
        if (c->typeInfo().IsA(type) && !c->PendingDestroy()) out.push_back(c.get());
    // Parents come before their children, and results are appended to whatever out already holds.
    for (GameObject* child : children_) child->CollectInChildren(type, includeInactive, out);
}

Component* GameObject::FindInChildren(const TypeInfo& type, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    for (auto& c : components_)
        if (c->typeInfo().IsA(type) && !c->PendingDestroy()) return c.get();
    // Depth first: a match deep under the first child beats a shallow one under the second.
    for (GameObject* child : children_)
        if (Component* c = child->FindInChildren(type, includeInactive)) return c;
    return nullptr;
}

Component* GameObject::AddComponentOfType(const TypeInfo& type) {
    Component* c = World::Get().NewComponent(this, type);
    // On an inactive object the component is created but not taken live here.
    if (c && activeInHierarchy_) World::Get().GoLive(c);
    return c;
}

Component* GameObject::AddComponentByName(std::string_view typeName) {
    const TypeInfo* type = FindType(typeName);
    // Unlike GetComponentByName, an unknown name is logged, as is a known type that cannot be
    // created.
    if (!type || !type->CanCreate()) {
        Log::Error("AddComponent: unknown component type " + std::string(typeName));
        return nullptr;
    }
    return AddComponentOfType(*type);
}

GameObject* CreateGameObject(std::string_view name, GameObject* parent) {
    World& w = World::Get();
    GameObject* go = w.NewObject(name, parent, w.activeScene());
    w.ActivateNewTree(go);
    return go;
}

void Destroy(GameObject* object) {
    // Null is ignored, so the result of a failed lookup can be passed straight in.
    if (object) World::Get().MarkDestroy(object);
}

void Destroy(Component* component) {
    if (component) World::Get().MarkDestroy(component);
}

GameObject* FindWithTag(std::string_view tag) {
    for (GameObject* go : World::Get().AllObjects())
        if (go->activeInHierarchy() && !go->PendingDestroy() && go->tag() == tag) return go;
    return nullptr;
}

std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (GameObject* go : World::Get().AllObjects())
        if (go->activeInHierarchy() && !go->PendingDestroy() && go->tag() == tag) out.push_back(go);
    return out;
}

GameObject* FindByPath(std::string_view path) {
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (GameObject* root : World::Get().Roots()) {
        if (root->name() != first) continue;
        GameObject* found = slash == std::string_view::npos ? root : root->Find(path.substr(slash + 1));
        // Several roots may share a name, so a missing or inactive result moves on to the next one
        // instead of ending the search.
        if (found && found->activeInHierarchy()) return found;
    }
    return nullptr;
}

}  // namespace mower
