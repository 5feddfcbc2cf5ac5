// The registry of component types by name.
#include "platform/reflect.h"

#include <map>

#include "platform/log.h"

namespace mower {
namespace {
std::map<std::string, const TypeInfo*, std::less<>>& Registry() {
    static std::map<std::string, const TypeInfo*, std::less<>> registry;
    return registry;
}
}  // namespace

const FieldDesc* TypeInfo::FindField(std::string_view name) const {
    for (const TypeInfo* t = this; t; t = t->base_)
        for (const FieldDesc& f : t->fields_)
            if (f.name == name) return &f;
    return nullptr;
}

const TypeInfo* FindType(std::string_view name) {
    auto& r = Registry();
    auto it = r.find(name);
    return it == r.end() ? nullptr : it->second;
}

bool RegisterType(const TypeInfo& type) {
    auto [it, inserted] = Registry().emplace(type.name(), &type);
    if (!inserted && it->second != &type) Log::Error("component type registered twice: " + type.name());
    return inserted;
}

std::vector<const TypeInfo*> AllTypes() {
    std::vector<const TypeInfo*> out;
    for (auto& [name, type] : Registry()) out.push_back(type);
    return out;
}

}  // namespace mower
