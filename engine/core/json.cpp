// The game's JSON reader over nlohmann-json; values are views into a shared document.
#include "platform/json.h"

#include <climits>
#include <nlohmann/json.hpp>

namespace mower {

using json = nlohmann::ordered_json;

// Parses text into one shared document and hands out small values that each point at a node inside
// it. Parse makes the root value, the index operators step to a child, and the As methods read a
// node or give the caller's fallback. A value without a node stands for anything not found, and
// every query accepts it, so a chain of lookups needs no check at each step.
bool ParseJsonText(std::string_view text, json& out, std::string* error);

struct JsonValue::Doc {
    json root;
};

namespace {
// The cast holds because node_ is only ever set to the document's root or a node beneath it.
const json* Node(const void* p) {
    return static_cast<const json*>(p);
}
}  // namespace

JsonValue JsonValue::Parse(std::string_view text, std::string* error) {
    auto doc = std::make_shared<Doc>();
    // A failed parse gives a value whose IsNull is true, just as the valid text "null" does, so
    // IsNull alone cannot tell them apart.
    if (!ParseJsonText(text, doc->root, error)) return {};
    JsonValue v;
    // Taken before doc is moved from. The move hands over ownership but leaves the Doc where it
    // is, so the address stays good.
    v.node_ = &doc->root;
    v.doc_ = std::move(doc);
    return v;
}

bool JsonValue::IsNull() const {
    return !node_ || Node(node_)->is_null();
}
bool JsonValue::IsObject() const {
    return node_ && Node(node_)->is_object();
}
bool JsonValue::IsArray() const {
    return node_ && Node(node_)->is_array();
}
bool JsonValue::IsString() const {
    return node_ && Node(node_)->is_string();
}
bool JsonValue::IsNumber() const {
    return node_ && Node(node_)->is_number();
}
bool JsonValue::IsBool() const {
    return node_ && Node(node_)->is_boolean();
}

bool JsonValue::Has(std::string_view member) const {
    // True for a member that is present but null, which operator[] followed by IsNull cannot tell
    // from a missing one.
    return IsObject() && Node(node_)->find(member) != Node(node_)->end();
}

JsonValue JsonValue::operator[](std::string_view member) const {
    if (!IsObject()) return {};
    auto it = Node(node_)->find(member);
    if (it == Node(node_)->end()) return {};
    JsonValue v;
    // Sharing doc_ keeps the whole document alive for as long as a child value exists, even after
    // its parent is gone.
    v.doc_ = doc_;
    v.node_ = &*it;
    return v;
}

JsonValue JsonValue::operator[](std::size_t index) const {
    // The bounds check is needed: the library's const operator[] is undefined past the end.
    if (!IsArray() || index >= Node(node_)->size()) return {};
    JsonValue v;
    v.doc_ = doc_;
    v.node_ = &(*Node(node_))[index];
    return v;
}

std::size_t JsonValue::Size() const {
    // Strings and numbers give 0 here, where the library's own size() would say 1.
    return (IsObject() || IsArray()) ? Node(node_)->size() : 0;
}

std::vector<std::string> JsonValue::MemberNames() const {
    std::vector<std::string> out;
    if (!IsObject()) return out;
    // ordered_json keeps members in insertion order, so the names come out as they stand in the
    // text.
    for (auto it = Node(node_)->begin(); it != Node(node_)->end(); ++it) out.push_back(it.key());
    return out;
}

std::string JsonValue::AsString(std::string_view fallback) const {
    // Nothing is converted between types: the number 5 gives the fallback here, as the string "5"
    // does in AsInt.
    return IsString() ? Node(node_)->get<std::string>() : std::string(fallback);
}
double JsonValue::AsNumber(double fallback) const {
    // Integers beyond 2^53 may be rounded, as they pass through a double.
    return IsNumber() ? Node(node_)->get<double>() : fallback;
}
int JsonValue::AsInt(int fallback) const {
    if (!IsNumber()) return fallback;
    // Toward zero, and held to the int range: converting a larger number would be undefined.
    const double d = Node(node_)->get<double>();
    // 2.9 gives 2, -2.9 gives -2 and 3e9 gives INT_MAX.
    return d >= 2147483647.0 ? INT_MAX : d <= -2147483648.0 ? INT_MIN : static_cast<int>(d);
}
bool JsonValue::AsBool(bool fallback) const {
    return IsBool() ? Node(node_)->get<bool>() : fallback;
}
std::string JsonValue::Dump() const {
    return node_ ? Node(node_)->dump() : "null";
}

}  // namespace mower
