// Scene changes after the splash.
#include "frontend/SceneChange.h"

#include "frontend/DontDestroy.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "services/ADS.h"

namespace mower {

// Tries three routes in order and takes the first whose object is live: the ads controller,
// DontDestroy's loading screen, or a direct load. Each fallback logs an error, so a missing
// long-lived object shows up in the log.
void ShowScene(const std::string& scene) {
    if (ADS::Instance) {
        ADS::Instance->Show(scene);
        return;
    }
    if (DontDestroy::Instance) {
        Log::Error("ShowScene: no ads controller; loading " + scene + " behind the loading screen");
        DontDestroy::Instance->LoadScene(scene);
        return;
    }
    Log::Error("ShowScene: no long-lived objects; loading " + scene + " directly");
    SceneManager::LoadScene(scene);
}

}  // namespace mower
