// Tells a bot whether a camera sees it: its cuts redraw the grass only then. It sits on an object
// with a renderer (the bot's model), whose visibility callbacks drive the bot's `CanCut`.
//
// Limits: the bot is looked up once, at the first frame, on this object or its parents; without
// one the callbacks change nothing. Main thread only.
#pragma once

#include "platform/component.h"
#include "platform/reflect.h"

namespace mower {

class CheckInCam : public Component {
    MOWER_COMPONENT(CheckInCam, Component)
public:
    Ref<Component> enemy;  // the bot on this object or a parent

    static void Reflect(TypeBuilder<CheckInCam>& t);

    void Start() override;
    void OnBecameVisible() override { SetCanCut(true); }
    void OnBecameInvisible() override { SetCanCut(false); }

private:
    void SetCanCut(bool canCut);
};

}  // namespace mower
