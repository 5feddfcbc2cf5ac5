// ALSA is reached through the system's shared library, which OpenAL Soft loads itself; opening
// the same library first and setting its error handler is enough for every later ALSA call. No
// ALSA header is needed: the handler's shape is ALSA's stable C interface.
#include "engine/backends/openal/library_logs.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace mower {
namespace {

std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}

extern "C" void AlsaErrorLine(const char* file, int line, const char* function, int err, const char* fmt,
                              ...) {
    (void)file;
    (void)line;
    (void)function;
    (void)err;
    if (Lines().size() >= 16) return;
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    Lines().push_back(std::string("ALSA: ") + text);
}

using AlsaHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetHandler = int (*)(AlsaHandler);

}  // namespace

void QuietAudioLibraryLogs() {
    static bool done = false;
    if (done) return;
    done = true;
    // A developer who asks for OpenAL Soft's log keeps it.
    if (!std::getenv("ALSOFT_LOGLEVEL")) setenv("ALSOFT_LOGLEVEL", "0", 1);
#ifndef __EMSCRIPTEN__  // no ALSA in a browser (and dlopen aborts there)
    // Kept open for the life of the process: the handler must outlive every ALSA call.
    if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL)) {
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
            set(&AlsaErrorLine);
    }
#endif
}

std::string TakeAudioLibraryReason() {
    std::string first = Lines().empty() ? std::string() : Lines().front();
    Lines().clear();
    return first;
}

}  // namespace mower
