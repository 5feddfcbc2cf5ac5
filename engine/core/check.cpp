// A failed release check: one log line (echoed or not, standard error always gets it), then abort.
#include "platform/check.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/log.h"

namespace mower {

void CheckFailed(const char* condition, const char* what, const char* file, int line) {
    const std::string text = std::string("check failed: ") + what + " (" + condition + ", " + file + ":" +
                             std::to_string(line) + ")";
    Log::Error(text);
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace mower
