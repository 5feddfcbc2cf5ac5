// The entry scene's forward to the splash.
#include "frontend/SceneGate.h"

#include "platform/log.h"
#include "platform/scene.h"

namespace mower {

// Loads the scene named in NextScene from Start, after checking that it exists. An empty or
// unknown name leaves the current scene up, and just the unknown one is logged.
MOWER_REGISTER(SceneGate)

void SceneGate::Reflect(TypeBuilder<SceneGate>& t) {
    t.Field(MOWER_MEMBER(NextScene));
}

void SceneGate::Start() {
    if (NextScene.empty()) return;
    if (!SceneManager::SceneExists(NextScene)) {
        Log::Error("SceneGate: no scene \"" + NextScene + "\" to forward to");
        return;
    }
    SceneManager::LoadScene(NextScene);
}

}  // namespace mower
