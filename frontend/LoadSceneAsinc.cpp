// Background scene load behind the loading screen.
#include "frontend/LoadSceneAsinc.h"

#include "platform/gameobject.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace mower {

// Starts an asynchronous scene load and polls it once per frame from a coroutine. When the load
// ends, well or badly, the coroutine destroys the object it sits on; a failed load is logged
// first.
MOWER_REGISTER(LoadSceneAsinc)

void LoadSceneAsinc::Reflect(TypeBuilder<LoadSceneAsinc>& t) {
    t.Method("LoadScene", &LoadSceneAsinc::LoadScene);
}

void LoadSceneAsinc::LoadScene(const std::string& scene) {
    StartCoroutine(LoadAsync(scene));
}

// Takes the name by value because the coroutine outlives the LoadScene call that started it; a
// reference could dangle after the first wait.
Coroutine LoadSceneAsinc::LoadAsync(std::string scene) {
    std::shared_ptr<AsyncLoad> op = SceneManager::LoadSceneAsync(scene);
    while (true) {
        if (op->isDone) {
            if (op->failed)
                Log::Error("LoadSceneAsinc: the load of " + scene +
                           " ended without the scene (unknown, broken, or replaced by a newer load)");
            Destroy(gameObject());
            co_return;
        }
        co_await WaitNextFrame{};
    }
}

}  // namespace mower
