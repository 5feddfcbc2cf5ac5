// Reading a stored integer that may be damaged: tells an absent key from one that holds another
// type (the store's getters give the fallback for both), so callers can log the difference.
#pragma once

#include <climits>
#include <string_view>

#include "platform/prefs.h"

namespace mower {

enum class StoredState { Absent, Int, OtherType };

// `value` receives the integer when the key holds one, else is left alone.
inline StoredState ReadStoredInt(std::string_view key, int& value) {
    if (!Prefs::HasKey(key)) return StoredState::Absent;
    int low = Prefs::GetInt(key, INT_MIN);
    int high = Prefs::GetInt(key, INT_MAX);
    // Only a key of another type answers each fallback with itself.
    if (low == INT_MIN && high == INT_MAX) return StoredState::OtherType;
    value = low == INT_MIN ? high : low;
    return StoredState::Int;
}

}  // namespace mower
