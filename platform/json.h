// The JSON reader game code uses: objects, arrays, member names, text, numbers and flags.
// A value is a cheap view into a shared parsed document; reading a missing member or a value
// of another type gives an empty value or the fallback, never an error.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mower {

class JsonValue {
public:
    JsonValue() = default;

    // Parses a document; on failure returns an empty value and sets `error` to the place and
    // reason ("line 3, column 7: ...").
    static JsonValue Parse(std::string_view text, std::string* error = nullptr);

    bool IsNull() const;  // also true for an empty (missing) value
    bool IsObject() const;
    bool IsArray() const;
    bool IsString() const;
    bool IsNumber() const;
    bool IsBool() const;
    explicit operator bool() const { return !IsNull(); }

    bool Has(std::string_view member) const;
    JsonValue operator[](std::string_view member) const;
    JsonValue operator[](std::size_t index) const;
    JsonValue operator[](int index) const { return (*this)[static_cast<std::size_t>(index)]; }
    JsonValue operator[](const char* member) const { return (*this)[std::string_view(member)]; }
    std::size_t Size() const;                      // members of an object, elements of an array, else 0
    std::vector<std::string> MemberNames() const;  // in document order

    std::string AsString(std::string_view fallback = "") const;
    double AsNumber(double fallback = 0) const;
    int AsInt(int fallback = 0) const;
    bool AsBool(bool fallback = false) const;
    // The value written back as compact JSON text.
    std::string Dump() const;

private:
    struct Doc;
    std::shared_ptr<const Doc> doc_;
    const void* node_ = nullptr;  // a node inside doc_
};

}  // namespace mower
