// Data that travels with the game, loaded by name from the resources folder. Names have no
// extension: "locales" is resources/locales.json; a template "MowerArena/Prefabs/arrow" is
// resources/MowerArena/Prefabs/arrow.json. A missing or malformed resource is one log line
// naming the file (and, for JSON, the line and column of the error) and an empty result.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/json.h"
#include "platform/reflect.h"

namespace mower {

class Resources {
public:
    // The folder resources are read from (set once at start-up).
    static void SetRoot(std::string path);
    static const std::string& Root();
    // Full path of a resource file as given (with its extension), for backends that open files.
    static std::string PathOf(std::string_view fileName);
    static bool Exists(std::string_view fileName);

    static std::optional<std::string> LoadText(std::string_view name, std::string_view extension = ".txt");
    static JsonValue LoadJson(std::string_view name);
    // Templates are cached after the first load.
    static TemplateRef LoadTemplate(std::string_view name);
    static void ClearCache();
};

}  // namespace mower
