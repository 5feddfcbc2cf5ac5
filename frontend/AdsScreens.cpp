// Hands the ads controller what it needs from the screens: scene changes go through the
// long-lived loader, and "no video" is a line on the message bar. The screens sit above the
// services, so they reach down to the controller rather than the controller reaching up.
#include "frontend/DontDestroy.h"
#include "frontend/Snackbox.h"
#include "localization/Localizator.h"
#include "services/ADS.h"

namespace mower {
namespace {

[[maybe_unused]] const bool linked = [] {
    ADS::LinkScreens({
        .loadScene =
            [](const std::string& scene) {
                DontDestroy* loader = DontDestroy::Instance.Get();
                if (!loader) return false;
                loader->LoadScene(scene);
                return true;
            },
        .showNoVideoMessage =
            [] {
                Snackbox* bar = Snackbox::Instance.Get();
                if (!bar) return false;
                bar->ShowMessage(Localizator::GetTextValue("connecting_no_load"), false, false);
                return true;
            },
    });
    return true;
}();

}  // namespace
}  // namespace mower
