// Scene and template data: parsing JSON object trees and building live objects from them.
//
// An object node: {"name", "tag", "active", "position": [x,y,z], "rotation": [x,y,z] (degrees),
// "scale": [x,y,z] or a number, "components": [{"type": "T", field: value, ...}], "children": [...]}.
// A component whose class has a field named "type" names its class with "class" instead.
// A node may instead copy a template: {"template": "Name", ...the same keys as overrides...,
// "set": {"child/path:Type.field": value}} (an empty path before ':' is the copy's root).
// Field values: numbers, strings, bools, [x,y,z] vectors, [r,g,b,a] colours (or "#rrggbb[aa]"),
// object references "@path" (a path from the scene's roots, or below the template's root;
// "@" alone is the template's root), component references the same (the field's type is taken
// from the object), template references by resource name, lists as arrays.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/value_format.h"
#include "platform/reflect.h"

namespace mower {

class GameObject;
class Component;
struct SceneData;

// Limits on data from files: JSON nested deeper than kMaxDataNesting is refused as malformed, and
// an object tree (templates copied inside templates included) stops at kMaxObjectNesting levels
// with one log line, keeping what was built above.
constexpr int kMaxDataNesting = 256;
constexpr int kMaxObjectNesting = 256;

// Parses resources/scenes/<name>.json; nullptr with `error` set (file, line, column, reason). The
// last few scenes parsed are kept and handed out again while their file is unchanged.
std::shared_ptr<const SceneData> LoadSceneData(std::string_view name, std::string* error);
// Drops the kept scenes (the resources' caches are cleared).
void ForgetKeptScenes();
// Builds the scene's roots in the given scene handle and runs Awake/OnEnable.
void InstantiateScene(const SceneData& data, int sceneHandle);
// Parses a template from JSON text (name used in messages).
std::shared_ptr<const TemplateData> ParseTemplate(std::string_view name, std::string_view text,
                                                  std::string* error);
// A template from its text, parsed when it is first copied; a malformed text is then one log line
// ("malformed template <name>.json: <line, column, reason>") and every copy of it fails.
std::shared_ptr<const TemplateData> ReadTemplate(std::string_view name, std::string text);

}  // namespace mower
