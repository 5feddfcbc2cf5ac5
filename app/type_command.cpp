// The scenario runner's `type PATH TEXT`: focuses the text field at PATH, as a tap on it would,
// and types TEXT (the rest of the line's words joined by single spaces) as the keyboard delivers
// it, so the field's limit and change events apply. A field that is not active or not
// interactable takes nothing and prints why; a path with no text field stops the run.
#include <ostream>

#include "app/runner_hooks.h"
#include "platform/gameobject.h"
#include "platform/ui.h"

namespace mower {
namespace {

const bool registered =
    RegisterRunnerCommand("type", [](const std::vector<std::string>& args, std::ostream& out) {
        if (args.size() < 2) return std::string("usage: type PATH TEXT");
        const std::string& path = args[0];
        GameObject* go = FindRunnerWidget(path);
        if (!go) return std::string("no object at \"" + path + "\"");
        InputField* field = go->GetComponent<InputField>();
        if (!field) return std::string("\"" + path + "\" has no text field");
        if (!go->activeInHierarchy()) {
            out << "type " << path << ": not active\n";
            return std::string();
        }
        if (!field->IsInteractable()) {
            out << "type " << path << ": not interactable\n";
            return std::string();
        }
        std::string typed;
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (i > 1) typed += ' ';
            typed += args[i];
        }
        field->OnTap({});  // focuses it as a tap does
        field->Type(typed);
        return std::string();
    });

}  // namespace
}  // namespace mower
