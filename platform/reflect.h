// Component types and their fields, declared once. The declaration serves loading a component
// from scene or template data, reading a field by name in the scenario runner, and debugging.
//
//   class GameMain : public Component {
//       MOWER_COMPONENT(GameMain, Component)
//   public:
//       float timeGame = 150;
//       static void Reflect(TypeBuilder<GameMain>& t) { t.Field(MOWER_MEMBER(timeGame)); }
//   };
//   // in GameMain.cpp:
//   MOWER_REGISTER(GameMain)
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>

#include "platform/object.h"

namespace mower {

class Component;
class GameObject;

// RGBA colour, each channel 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

// A template (prefab) by resource name; the data is loaded when the field is read from data.
struct TemplateData;
// A surface look by resource name (platform/render.h).
struct Material;
struct TemplateRef {
    std::string name;
    std::shared_ptr<const TemplateData> data;
    explicit operator bool() const { return data != nullptr; }
};

// The argument of an operation called from data (a button's handler with a number, text or bool).
struct EventArg {
    enum class Kind { None, Int, Float, String, Bool };
    Kind kind = Kind::None;
    double number = 0;
    std::string text;
    bool flag = false;

    static EventArg Int(int v) { return {Kind::Int, double(v), {}, false}; }
    static EventArg Float(float v) { return {Kind::Float, double(v), {}, false}; }
    static EventArg String(std::string v) { return {Kind::String, 0, std::move(v), false}; }
    static EventArg Bool(bool v) { return {Kind::Bool, 0, {}, v}; }
};

// An operation a component offers to data-bound handlers.
struct MethodDesc {
    std::string name;
    EventArg::Kind param = EventArg::Kind::None;
    std::function<void(Component*, const EventArg&)> call;
};

// One handler bound in data: the named operation of a component type on a target object.
struct EventBinding {
    Ref<GameObject> target;
    std::string type;    // component type name on the target
    std::string method;  // operation name
    EventArg arg;        // fixed argument; Kind::None passes the event's own value
};

// A list of handlers, bound in data and added in code. Invoke calls the data-bound ones first,
// in order, then the code listeners; a missing target or operation is a log line.
class UiEvent {
public:
    std::vector<EventBinding> bindings;
    void AddListener(std::function<void(const EventArg&)> listener) {
        listeners_.push_back(std::move(listener));
    }
    void AddListener(std::function<void()> listener) {
        listeners_.push_back([l = std::move(listener)](const EventArg&) { l(); });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    void Invoke(const EventArg& value = {}) const;
    std::size_t ListenerCount() const { return listeners_.size() + bindings.size(); }

private:
    std::vector<std::function<void(const EventArg&)>> listeners_;
};

enum class FieldKind {
    Bool,
    Int,
    Float,
    Double,
    String,
    Vec2,
    Vec3,
    Color,
    Event,         // UiEvent: handlers bound in data
    ObjectRef,     // Ref<GameObject>
    ComponentRef,  // Ref<T> of a component type
    Template,      // TemplateRef
    Material,      // Material, by resource name ("materials/<name>.json")
    Enum,          // an enum whose underlying type is int
    List,          // std::vector<element>
};

class TypeInfo;

// Type-erased access to a std::vector field.
using TypeGetter = const TypeInfo* (*)();

struct ListOps {
    FieldKind element;
    TypeGetter refType =
        nullptr;  // element component type for lists of Ref<T> (lazy: types may refer to themselves)
    std::size_t (*size)(const void* vec);
    void (*resize)(void* vec, std::size_t n);
    void* (*at)(void* vec, std::size_t i);
};

struct FieldDesc {
    std::string name;
    FieldKind kind;
    TypeGetter refType = nullptr;  // component type of a ComponentRef (lazy, see ListOps)
    const ListOps* list = nullptr;
    std::vector<std::string> enumNames;  // optional names of an Enum's values
    // Address of the field in a component (instance fields) or the static itself.
    std::function<void*(Component*)> address;
    bool isStatic = false;
};

class TypeInfo {
public:
    TypeInfo(std::string name, const TypeInfo* base) : name_(std::move(name)), base_(base) {}

    const std::string& name() const { return name_; }
    const TypeInfo* base() const { return base_; }
    bool IsA(const TypeInfo& other) const {
        for (const TypeInfo* t = this; t; t = t->base_)
            if (t == &other) return true;
        return false;
    }
    // The field by name, searching base types too (nullptr when none).
    const FieldDesc* FindField(std::string_view name) const;
    const std::vector<FieldDesc>& fields() const { return fields_; }
    // The operation by name, searching base types too.
    const MethodDesc* FindMethod(std::string_view name) const;
    bool CanCreate() const { return factory_ != nullptr; }
    Component* Create() const { return factory_ ? factory_() : nullptr; }
    // The class's registered Instance, when the class has one.
    Component* LiveInstance() const { return instance_ ? instance_() : nullptr; }
    bool HasInstance() const { return instance_ != nullptr; }

    // Which per-frame callbacks the type overrides, so the world calls only those.
    enum Callback : unsigned { kUpdate = 1, kLateUpdate = 2, kFixedUpdate = 4 };
    bool Overrides(Callback c) const { return (callbacks_ & c) != 0; }

    // Registration (used by TypeBuilder and MOWER_REGISTER).
    unsigned callbacks_ = 0;
    std::vector<FieldDesc> fields_;
    std::vector<MethodDesc> methods_;
    Component* (*factory_)() = nullptr;
    std::function<Component*()> instance_;

private:
    std::string name_;
    const TypeInfo* base_;
};

// The registry of component types by name.
const TypeInfo* FindType(std::string_view name);
bool RegisterType(const TypeInfo& type);
std::vector<const TypeInfo*> AllTypes();

namespace detail {
// Counts every write of a reflected string field by data or the scenario runner, so a component
// that must notice a changed name (a mesh filter's) can do so without comparing it every frame.
inline std::uint64_t reflectedStringWrites = 0;
class RefBase;
template <class T>
struct FieldTraits;
template <>
struct FieldTraits<bool> {
    static constexpr FieldKind kind = FieldKind::Bool;
};
template <>
struct FieldTraits<int> {
    static constexpr FieldKind kind = FieldKind::Int;
};
template <>
struct FieldTraits<float> {
    static constexpr FieldKind kind = FieldKind::Float;
};
template <>
struct FieldTraits<double> {
    static constexpr FieldKind kind = FieldKind::Double;
};
template <>
struct FieldTraits<std::string> {
    static constexpr FieldKind kind = FieldKind::String;
};
template <>
struct FieldTraits<glm::vec2> {
    static constexpr FieldKind kind = FieldKind::Vec2;
};
template <>
struct FieldTraits<glm::vec3> {
    static constexpr FieldKind kind = FieldKind::Vec3;
};
template <>
struct FieldTraits<Color> {
    static constexpr FieldKind kind = FieldKind::Color;
};
template <>
struct FieldTraits<TemplateRef> {
    static constexpr FieldKind kind = FieldKind::Template;
};
template <>
struct FieldTraits<Material> {
    static constexpr FieldKind kind = FieldKind::Material;
};
template <>
struct FieldTraits<UiEvent> {
    static constexpr FieldKind kind = FieldKind::Event;
};
template <>
struct FieldTraits<Ref<GameObject>> {
    static constexpr FieldKind kind = FieldKind::ObjectRef;
};
template <class T>
struct FieldTraits<Ref<T>> {
    static constexpr FieldKind kind = FieldKind::ComponentRef;
};

template <class T>
constexpr FieldKind KindOf() {
    if constexpr (std::is_enum_v<T>) {
        static_assert(sizeof(T) == sizeof(int), "reflected enums are int-sized");
        return FieldKind::Enum;
    } else {
        return FieldTraits<T>::kind;
    }
}

template <class T>
TypeGetter RefTypeOf() {
    if constexpr (std::is_same_v<T, Ref<GameObject>>) {
        return nullptr;
    } else if constexpr (requires { typename T::element_type; }) {
        return []() -> const TypeInfo* { return &T::element_type::StaticType(); };
    } else {
        return nullptr;
    }
}

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class E>
const ListOps* ListOpsFor() {
    static const ListOps ops{
        KindOf<E>(), RefTypeOf<E>(),
        [](const void* v) { return static_cast<const std::vector<E>*>(v)->size(); },
        [](void* v, std::size_t n) { static_cast<std::vector<E>*>(v)->resize(n); },
        [](void* v, std::size_t i) -> void* { return &(*static_cast<std::vector<E>*>(v))[i]; }};
    return &ops;
}
}  // namespace detail

template <class C>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class M>
    TypeBuilder& Field(std::string name, M C::*member, std::vector<std::string> enumNames = {}) {
        FieldDesc d = Describe<M>(std::move(name));
        d.enumNames = std::move(enumNames);
        d.address = [member](Component* c) -> void* { return &(static_cast<C*>(c)->*member); };
        info_.fields_.push_back(std::move(d));
        return *this;
    }
    // Operations callable from data-bound handlers (buttons, toggles, input fields).
    TypeBuilder& Method(std::string name, void (C::*fn)()) {
        info_.methods_.push_back({std::move(name), EventArg::Kind::None,
                                  [fn](Component* c, const EventArg&) { (static_cast<C*>(c)->*fn)(); }});
        return *this;
    }
    TypeBuilder& Method(std::string name, void (C::*fn)(int)) {
        info_.methods_.push_back(
            {std::move(name), EventArg::Kind::Int, [fn](Component* c, const EventArg& a) {
                 (static_cast<C*>(c)->*fn)(static_cast<int>(a.number));
             }});
        return *this;
    }
    TypeBuilder& Method(std::string name, void (C::*fn)(float)) {
        info_.methods_.push_back(
            {std::move(name), EventArg::Kind::Float, [fn](Component* c, const EventArg& a) {
                 (static_cast<C*>(c)->*fn)(static_cast<float>(a.number));
             }});
        return *this;
    }
    TypeBuilder& Method(std::string name, void (C::*fn)(bool)) {
        info_.methods_.push_back(
            {std::move(name), EventArg::Kind::Bool,
             [fn](Component* c, const EventArg& a) { (static_cast<C*>(c)->*fn)(a.flag); }});
        return *this;
    }
    TypeBuilder& Method(std::string name, void (C::*fn)(const std::string&)) {
        info_.methods_.push_back(
            {std::move(name), EventArg::Kind::String,
             [fn](Component* c, const EventArg& a) { (static_cast<C*>(c)->*fn)(a.text); }});
        return *this;
    }
    // A class-level field, readable by `get CLASS.FIELD` whether or not an instance is live.
    template <class M>
    TypeBuilder& Static(std::string name, M* variable) {
        FieldDesc d = Describe<M>(std::move(name));
        d.isStatic = true;
        d.address = [variable](Component*) -> void* { return variable; };
        info_.fields_.push_back(std::move(d));
        return *this;
    }

private:
    template <class M>
    static FieldDesc Describe(std::string name) {
        FieldDesc d;
        d.name = std::move(name);
        if constexpr (detail::IsVector<M>::value) {
            d.kind = FieldKind::List;
            d.list = detail::ListOpsFor<typename M::value_type>();
        } else {
            d.kind = detail::KindOf<M>();
            d.refType = detail::RefTypeOf<M>();
        }
        return d;
    }
    TypeInfo& info_;
};

namespace detail {
template <class C, class Base>
TypeInfo MakeTypeInfo(const char* name) {
    TypeInfo info(name, &Base::StaticType());
    if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>)
        info.factory_ = []() -> Component* { return new C(); };
    if constexpr (requires(TypeBuilder<C> & b) { C::Reflect(b); }) {
        TypeBuilder<C> builder(info);
        C::Reflect(builder);
    }
    // A type that does not declare a callback names the base's member, of the base's type.
    if constexpr (!std::is_same_v<decltype(&C::Update), void (Component::*)()>)
        info.callbacks_ |= TypeInfo::kUpdate;
    if constexpr (!std::is_same_v<decltype(&C::LateUpdate), void (Component::*)()>)
        info.callbacks_ |= TypeInfo::kLateUpdate;
    if constexpr (!std::is_same_v<decltype(&C::FixedUpdate), void (Component::*)()>)
        info.callbacks_ |= TypeInfo::kFixedUpdate;
    if constexpr (requires { C::Instance; }) {
        info.instance_ = []() -> Component* { return C::Instance.Get(); };
    }
    return info;
}
}  // namespace detail

}  // namespace mower

// Inside the class body: the type's identity.
#define MOWER_COMPONENT(Name, Base)                      \
public:                                                  \
    using BaseType = Base;                               \
    using ReflectedType = Name;                          \
    static const ::mower::TypeInfo& StaticType();        \
    const ::mower::TypeInfo& typeInfo() const override { \
        return StaticType();                             \
    }                                                    \
                                                         \
private:

// In a Reflect body: a member under its own name, written once.
//   t.Field(MOWER_MEMBER(timeGame)).Static(MOWER_MEMBER(counterGame));
// is t.Field("timeGame", &GameMain::timeGame).Static("counterGame", &GameMain::counterGame). A
// field whose runner name differs from its member keeps the long form.
#define MOWER_MEMBER(member) #member, &ReflectedType::member
// The same for a stored value (progression/StoredValue.h): its in-memory value under its own name.
#define MOWER_STORED(member) #member, &ReflectedType::member.value

// In the class's .cpp: defines the type record and registers it by name.
#define MOWER_REGISTER(Name)                                                                              \
    const ::mower::TypeInfo& Name::StaticType() {                                                         \
        static const ::mower::TypeInfo info = ::mower::detail::MakeTypeInfo<Name, Name::BaseType>(#Name); \
        return info;                                                                                      \
    }                                                                                                     \
    [[maybe_unused]] static const bool mower_registered_##Name = ::mower::RegisterType(Name::StaticType());
