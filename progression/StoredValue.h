// Class-level profile values that write through to the settings store: reading gives the value
// in memory, assigning stores it in memory and at once writes its key (one committed write per
// assignment; nothing is saved in batches or at exit).
//
//   ++Var::counterGame;                        // or Var::counterGame += 1 (both saturate)
//   int games = Var::counterGame;              // reads never touch the store
//   std::string name = Var::playerName;
//
// `Load` fills the value from the store without writing it back. The raw `value` member is there
// for the reflection list and must not be assigned by game code (it would skip the store).
// Counting saturates: a stored value can be anything a damaged or edited store holds, so
// ++, --, += and -= stop at INT_MAX and INT_MIN instead of overflowing, and SaturatingAdd does
// the same for arithmetic on a value read out (`SaturatingAdd(Var::counterGame, 1)`).
// Limits: no thread safety (the game runs on the main thread); not copyable.
#pragma once

#include <climits>
#include <string>
#include <string_view>

#include "platform/prefs.h"

namespace mower {

constexpr int SaturatingAdd(int a, int b) {
    int sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? INT_MAX : INT_MIN;
}

constexpr int SaturatingSub(int a, int b) {
    int diff = 0;
    if (!__builtin_sub_overflow(a, b, &diff)) return diff;
    return b > 0 ? INT_MIN : INT_MAX;
}

class StoredInt {
public:
    using AfterSet = void (*)(int);
    constexpr explicit StoredInt(const char* key, AfterSet afterSet = nullptr)
        : key_(key), afterSet_(afterSet) {}
    StoredInt(const StoredInt&) = delete;
    StoredInt& operator=(const StoredInt&) = delete;

    operator int() const { return value; }
    int get() const { return value; }
    const char* key() const { return key_; }

    StoredInt& operator=(int v) {
        value = v;
        Prefs::SetInt(key_, v);
        if (afterSet_) afterSet_(v);
        return *this;
    }
    StoredInt& operator+=(int d) { return *this = SaturatingAdd(value, d); }
    StoredInt& operator-=(int d) { return *this = SaturatingSub(value, d); }
    StoredInt& operator++() { return *this += 1; }
    StoredInt& operator--() { return *this -= 1; }

    // Reads the key (the fallback when absent) into memory only.
    void Load(int fallback = 0) { value = Prefs::GetInt(key_, fallback); }

    int value = 0;

private:
    const char* key_;
    AfterSet afterSet_;
};

class StoredText {
public:
    // `emptyStoredAs`: what the store gets when an empty text is assigned (memory keeps "").
    constexpr explicit StoredText(const char* key, const char* emptyStoredAs = "")
        : key_(key), emptyStoredAs_(emptyStoredAs) {}
    StoredText(const StoredText&) = delete;
    StoredText& operator=(const StoredText&) = delete;

    operator const std::string&() const { return value; }
    const std::string& get() const { return value; }
    const char* key() const { return key_; }
    bool empty() const { return value.empty(); }
    bool operator==(std::string_view other) const { return value == other; }

    StoredText& operator=(std::string_view v) {
        value = std::string(v);
        Prefs::SetString(key_, value.empty() ? std::string_view(emptyStoredAs_) : std::string_view(value));
        return *this;
    }
    StoredText& operator=(const std::string& v) { return *this = std::string_view(v); }
    StoredText& operator=(const char* v) { return *this = std::string_view(v ? v : ""); }

    void Load(std::string_view fallback) { value = Prefs::GetString(key_, fallback); }

    std::string value;

private:
    const char* key_;
    const char* emptyStoredAs_;
};

inline std::string operator+(const StoredText& a, std::string_view b) {
    return a.get() + std::string(b);
}
inline std::string operator+(std::string_view a, const StoredText& b) {
    return std::string(a) + b.get();
}

}  // namespace mower
