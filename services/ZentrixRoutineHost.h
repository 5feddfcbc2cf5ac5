// Hosts for the promotion client's routines, one per form: at creation a host becomes its class's
// `instance`; Run starts a routine on it and calls `onComplete` when the routine has finished.
// The game calls neither; a host keeps a routine alive when its starter goes away.
#pragma once

#include <functional>

#include "platform/component.h"
#include "platform/coroutine.h"
#include "platform/reflect.h"

namespace mower {

template <class Self>
class ZentrixRoutineHostBase : public Component {
public:
    static inline Ref<Self> instance;

    // Runs `routine` on `instance`; nothing happens without one.
    static void Run(Coroutine routine, std::function<void()> onComplete = {}) {
        if (!instance) return;
        instance->StartCoroutine(RunThen(
            std::move(routine), onComplete ? std::move(onComplete) : [] {}));
    }
    void Awake() override { instance = static_cast<Self*>(this); }

private:
    static Coroutine RunThen(Coroutine routine, std::function<void()> onComplete) {
        co_await std::move(routine);
        onComplete();
    }
};

class ZentrixRoutineHost : public ZentrixRoutineHostBase<ZentrixRoutineHost> {
    MOWER_COMPONENT(ZentrixRoutineHost, Component)
};

class ZentrixRoutineHostIcon : public ZentrixRoutineHostBase<ZentrixRoutineHostIcon> {
    MOWER_COMPONENT(ZentrixRoutineHostIcon, Component)
};

}  // namespace mower
