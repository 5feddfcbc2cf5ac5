// Settings of the build that must not be constants of the code: the identifiers and keys of the
// outside services (ad networks, analytics, attribution, cross-promotion). They are read once at
// start from the resource "config/build_settings" and then overlaid, key by key, by the file
// named in $MOWER_BUILD_SETTINGS or, without it, by build_settings.json in the data folder, so
// a release build supplies its own values without touching the game's data.
// Keys are dotted paths into nested objects ("attribution.devKey"); values are texts. Values
// never go to the log: callers that log one use MaskSecret (sdk/EventJournal.h).
#pragma once

#include <string>
#include <string_view>

namespace mower {

class BuildSettings {
public:
    // Reads the settings (a boot step; again replaces what was read).
    static void Load();
    // The value of a dotted key, "" when absent.
    static std::string Get(std::string_view key);
    static bool Has(std::string_view key);
    // Tests and tools.
    static void Set(std::string_view key, std::string value);
    static void Clear();
    // Where the values came from, for the start-up log ("resources/config/build_settings.json").
    static const std::string& Sources();
};

}  // namespace mower
