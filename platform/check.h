// Checks that stay on in release builds, for broken assumptions that would otherwise be a crash
// that says nothing (a dereferenced stale handle, an index past a table the code just sized).
// Keep them cheap: the condition is one test, and the message is built only when it fails. A
// failed check logs what and where, then aborts, so the report names the cause.
#pragma once

namespace mower {

[[noreturn]] void CheckFailed(const char* condition, const char* what, const char* file, int line);

}  // namespace mower

#define MOWER_CHECK(condition, what)                                    \
    do {                                                                \
        if (!(condition)) [[unlikely]]                                  \
            ::mower::CheckFailed(#condition, what, __FILE__, __LINE__); \
    } while (0)
