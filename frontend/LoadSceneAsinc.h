// The behaviour on the loading screen: loads the next scene in the background and removes the
// loading screen once the load is done (or has failed, so a bad name never leaves the screen up).
// The new scene replaces the one the screen sits in, so normally the screen goes with it.
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/coroutine.h"
#include "platform/reflect.h"

namespace mower {

class LoadSceneAsinc : public Component {
    MOWER_COMPONENT(LoadSceneAsinc, Component)
public:
    static void Reflect(TypeBuilder<LoadSceneAsinc>& t);
    void LoadScene(const std::string& scene);

private:
    Coroutine LoadAsync(std::string scene);
};

}  // namespace mower
