// Scene changes after the splash.
#include "frontend/SceneChange.h"

#include "frontend/DontDestroy.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace mower {

void ShowScene(const std::string& scene) {
    if (DontDestroy::Instance) {
        DontDestroy::Instance->LoadScene(scene);
        return;
    }
    Log::Error("ShowScene: no long-lived audio object; loading " + scene + " directly");
    SceneManager::LoadScene(scene);
}

}  // namespace mower
