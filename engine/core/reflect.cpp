// The registry of component types by name.
#include "platform/reflect.h"

#include <map>

#include "platform/gameobject.h"
#include "platform/log.h"

namespace mower {
namespace {
// Maps component names to their type descriptions, finds fields and methods by name, and lets
// UiEvent call a component's method that way. The map is built on first use, so registration works
// even during static initialisation. It stores plain pointers, so each registered TypeInfo must
// outlive its use.
std::map<std::string, const TypeInfo*, std::less<>>& Registry() {
    static std::map<std::string, const TypeInfo*, std::less<>> registry;
    return registry;
}
}  // namespace

const FieldDesc* TypeInfo::FindField(std::string_view name) const {
    // Starts at the type itself and climbs to its bases, so a derived field hides a base field of
    // the same name.
    for (const TypeInfo* t = this; t; t = t->base_)
        for (const FieldDesc& f : t->fields_)
            if (f.name == name) return &f;
    return nullptr;
}

const MethodDesc* TypeInfo::FindMethod(std::string_view name) const {
    for (const TypeInfo* t = this; t; t = t->base_)
        for (const MethodDesc& m : t->methods_)
            if (m.name == name) return &m;
    return nullptr;
}

void UiEvent::Invoke(const EventArg& value) const {
    // Copies: a handler may change this event's own lists (a button rebinding itself).
    auto bindings_copy = bindings;
    auto listeners_copy = listeners_;
    for (const EventBinding& b : bindings_copy) {
        GameObject* target = b.target.Get();
        if (!target) {
            Log::Error("handler " + b.type + "." + b.method + ": its target object is gone");
            continue;
        }
        Component* c = target->GetComponentByName(b.type);
        const MethodDesc* m = c ? c->typeInfo().FindMethod(b.method) : nullptr;
        // Covers both a missing component and a missing method; the remaining bindings still run.
        if (!m) {
            Log::Error("handler " + b.type + "." + b.method + ": no such operation on " + target->name());
            continue;
        }
        // An argument stored in the binding wins over the event's value, which is passed only when
        // the binding has none.
        EventArg arg = b.arg.kind == EventArg::Kind::None ? value : b.arg;
        m->call(c, arg);
    }
    for (auto& l : listeners_copy) l(value);
}

const TypeInfo* FindType(std::string_view name) {
    auto& r = Registry();
    auto it = r.find(name);
    return it == r.end() ? nullptr : it->second;
}

bool RegisterType(const TypeInfo& type) {
    // emplace keeps the existing entry, so the first type under a name stays; registering the same
    // object again returns false without an error.
    auto [it, inserted] = Registry().emplace(type.name(), &type);
    if (!inserted && it->second != &type) Log::Error("component type registered twice: " + type.name());
    return inserted;
}

std::vector<const TypeInfo*> AllTypes() {
    std::vector<const TypeInfo*> out;
    // The map is sorted, so types come out in name order, not registration order.
    for (auto& [name, type] : Registry()) out.push_back(type);
    return out;
}

}  // namespace mower
