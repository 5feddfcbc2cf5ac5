// Stand-in of the install-attribution service: configured with a developer key and the app's id
// for the service, then started once per app start with the key and the name of the scene
// object that would receive its callbacks. It records the start (key and id masked) in the
// local event journal and sends nothing. Main thread.
// Limits: a second Start in the same process is ignored with a log line; a key that is not 22
// letters and digits, as the service issues them, is accepted with a warning.
#pragma once

#include <cstddef>
#include <string>

namespace mower {

class Attribution {
public:
    static constexpr std::size_t kDevKeyLength = 22;

    static void SetDevKey(const std::string& key);
    static void SetAppId(const std::string& appId);
    // Starts the service; refused (with a log line) without a key. True when it started now.
    static bool Start(const std::string& devKey, const std::string& callbackObject);
    static bool Started();
    // Forgets the start (tests).
    static void ResetForTests();
};

}  // namespace mower
