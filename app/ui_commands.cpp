// The scenario runner's `click PATH`: a tap at the centre of the widget's rectangle, routed
// front to back as a finger's would be. A tap that another widget takes, or that lands on a
// widget that cannot be pressed, prints why.
#include <ostream>

#include "app/runner_hooks.h"
#include "engine/core/world.h"
#include "platform/gameobject.h"
#include "platform/ui.h"

namespace mower {

GameObject* FindRunnerWidget(const std::string& path) {
    auto slash = path.find('/');
    std::string first = path.substr(0, slash);
    std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
    for (GameObject* root : World::Get().Roots())
        if (root->name() == first && !root->PendingDestroy())
            if (GameObject* g = rest.empty() ? root : root->Find(rest)) return g;
    for (GameObject* go : World::Get().AllObjects())
        if (go->name() == first && !go->PendingDestroy())
            if (GameObject* g = rest.empty() ? go : go->Find(rest)) return g;
    return nullptr;
}

namespace {

const bool registered =
    RegisterRunnerCommand("click", [](const std::vector<std::string>& args, std::ostream& out) {
        const std::string& path = args[0];
        GameObject* go = FindRunnerWidget(path);
        if (!go) return std::string("no object at \"" + path + "\"");
        glm::vec2 centre;
        if (!go->activeInHierarchy()) {
            out << "click " << path << ": not active\n";
            return std::string();
        }
        if (!UI::ScreenCenterOf(go, centre)) return std::string("\"" + path + "\" is not on a canvas");
        Graphic* hit = UI::HitTest(centre);
        // Read before the tap: a button that destroys its dialog no longer lists its components.
        Selectable* own = go->GetComponent<Selectable>();
        Selectable* taken = UI::Tap(centre);
        if (taken && taken == own) return std::string();
        if (own && !own->IsInteractable() && hit && hit->gameObject() == go)
            out << "click " << path << ": not interactable\n";
        else if (hit && (!own || hit->gameObject() != go))
            out << "click " << path << ": covered by " << hit->gameObject()->Path() << "\n";
        else if (!hit)
            out << "click " << path << ": nothing to press there\n";
        else
            out << "click " << path << ": not interactable\n";
        return std::string();
    });

// `text type WORDS` types into the focused text field as the keyboard would (the words joined by
// single spaces), `text clear` deletes its text character by character, `text enter` ends the
// edit as the keyboard's done key does. With no focused field the run stops.
const bool textRegistered =
    RegisterRunnerCommand("text", [](const std::vector<std::string>& args, std::ostream&) {
        bool shapeOk = (args.size() >= 2 && args[0] == "type") ||
                       (args.size() == 1 && (args[0] == "clear" || args[0] == "enter"));
        if (!shapeOk) return std::string("usage: text type WORDS|clear|enter");
        InputField* field = UI::Focused();
        if (!field) return std::string("no text field has the focus (click one first)");
        if (args[0] == "type") {
            std::string typed;
            for (std::size_t i = 1; i < args.size(); ++i) {
                if (i > 1) typed += ' ';
                typed += args[i];
            }
            field->Type(typed);
        } else if (args[0] == "clear") {
            while (!field->text.empty()) field->Backspace();
        } else {
            field->EndEdit();
        }
        return std::string();
    });

}  // namespace
}  // namespace mower
