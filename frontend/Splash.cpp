// The splash countdown.
#include "frontend/Splash.h"

#include "platform/scene.h"

namespace mower {

// Runs a countdown coroutine from Start and then loads the menu scene.
MOWER_REGISTER(Splash)

void Splash::Reflect(TypeBuilder<Splash>& t) {
    t.Field(MOWER_MEMBER(timer));
}

void Splash::Start() {
    StartCoroutine(splashScreen());
}

Coroutine Splash::splashScreen() {
    while (timer >= 0) {
        // Lowered before the wait, so the last wait runs with timer at -1; from a start of 10,
        // SplashProgress then gets 11 - 2 + 1 = 10 steps done.
        --timer;
        co_await WaitForSeconds{0.5f};
    }
    SceneManager::LoadScene("StartScreen");
}

}  // namespace mower
