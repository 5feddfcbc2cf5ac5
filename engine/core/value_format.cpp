// Reflected values as text, for the scenario runner's reads and the tests.
#include "engine/core/value_format.h"

#include <charconv>
#include <cmath>

#include "platform/component.h"
#include "platform/float_chars.h"
#include "platform/gameobject.h"
#include "platform/render.h"
#include "platform/resources.h"

namespace mower {

// Turns reflected fields into text in three layers. FormatField finds the field's address in its
// component and walks lists, FormatValue picks the representation by kind, and FormatFloat writes
// the single-precision numbers, including the parts of vectors and colours. Values are only read,
// and no state is kept between calls.
std::string FormatFloat(double value) {
    if (std::isnan(value)) return "nan";
    char buf[64];
    // Narrowed first so that the digits are those of the float: 0.1f widened to double would
    // otherwise print its extra digits.
    float f = static_cast<float>(value);
    auto [p, ec] = FloatToChars(buf, buf + sizeof buf, f);
    if (ec != std::errc()) return "?";
    std::string s(buf, p);
    // Negative zero compares equal to zero, so the two should not read differently in output.
    if (s == "-0") s = "0";
    return s;
}

// The casts are unchecked: kind must match the type actually stored at addr.
std::string FormatValue(FieldKind kind, TypeGetter refType, const void* addr,
                        const std::vector<std::string>* enumNames) {
    switch (kind) {
        case FieldKind::Bool:
            return *static_cast<const bool*>(addr) ? "true" : "false";
        case FieldKind::Int:
            return std::to_string(*static_cast<const int*>(addr));
        case FieldKind::Float:
            return FormatFloat(*static_cast<const float*>(addr));
        case FieldKind::Double: {
            char buf[64];
            // Not sent through FormatFloat, which would narrow the value to float and lose digits.
            auto [p, ec] = FloatToChars(buf, buf + sizeof buf, *static_cast<const double*>(addr));
            return ec == std::errc() ? std::string(buf, p) : "?";
        }
        case FieldKind::String:
            return *static_cast<const std::string*>(addr);
        case FieldKind::Vec2: {
            auto v = *static_cast<const glm::vec2*>(addr);
            return "(" + FormatFloat(v.x) + ", " + FormatFloat(v.y) + ")";
        }
        case FieldKind::Vec3: {
            auto v = *static_cast<const glm::vec3*>(addr);
            return "(" + FormatFloat(v.x) + ", " + FormatFloat(v.y) + ", " + FormatFloat(v.z) + ")";
        }
        case FieldKind::Color: {
            auto c = *static_cast<const Color*>(addr);
            return "(" + FormatFloat(c.r) + ", " + FormatFloat(c.g) + ", " + FormatFloat(c.b) + ", " +
                   FormatFloat(c.a) + ")";
        }
        case FieldKind::ObjectRef: {
            GameObject* go = static_cast<const Ref<GameObject>*>(addr)->Get();
            return go ? go->Path() : "none";
        }
        case FieldKind::ComponentRef: {
            Component* c = static_cast<const Ref<Component>*>(addr)->Get();
            (void)refType;
            // Prints the path of the owning object, so two components on one object give the same
            // text.
            return c ? c->gameObject()->Path() : "none";
        }
        case FieldKind::Template: {
            auto& t = *static_cast<const TemplateRef*>(addr);
            return t.data ? t.name : "none";
        }
        case FieldKind::Material: {
            auto& m = *static_cast<const Material*>(addr);
            return m ? m.name : "none";
        }
        case FieldKind::Enum: {
            int v = *static_cast<const int*>(addr);
            // A value without a name falls back to its number: with three names, 1 prints the
            // second name and 3 prints "3".
            if (enumNames && v >= 0 && static_cast<std::size_t>(v) < enumNames->size())
                return (*enumNames)[v];
            return std::to_string(v);
        }
        case FieldKind::Event:
            return std::to_string(static_cast<const UiEvent*>(addr)->ListenerCount()) + " handlers";
        case FieldKind::List:
            // A list needs the accessors in its FieldDesc, which are not passed here; FormatField
            // expands it instead.
            return "[list]";
    }
    return "?";
}

std::string FormatField(const FieldDesc& field, Component* owner) {
    void* addr = field.address(owner);
    if (field.kind != FieldKind::List) return FormatValue(field.kind, field.refType, addr, &field.enumNames);
    std::string out = "[";
    std::size_t n = field.list->size(addr);
    for (std::size_t i = 0; i < n; ++i) {
        if (i) out += ", ";
        // No enum names are passed for elements, so a list of enums prints numbers. Integers 1 and
        // 2 give "[1, 2]", and an empty list gives "[]".
        out += FormatValue(field.list->element, field.list->refType, field.list->at(addr, i));
    }
    return out + "]";
}

}  // namespace mower
