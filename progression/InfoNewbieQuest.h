// The newbie-quest dialog the main menu opens: the task and progress of quest 10 (matches
// played), a reward picture and a turning light ray. Its accept button and the back key close
// it with a shrink of the button and the picture before the panel slides away.
// Limits: main thread only.
#pragma once

#include "frontend/Window.h"

namespace mower {

class InfoNewbieQuest : public Window {
    MOWER_COMPONENT(InfoNewbieQuest, Window)
public:
    Ref<GameObject> trAccept;  // the accept button
    Ref<GameObject> trReward;  // the reward picture
    Ref<GameObject> trLight;   // the light ray behind it
    Ref<Text> txtTask;
    Ref<Text> txtProgress;
    float angle = 0.5f;  // degrees the light turns per frame

    static void Reflect(TypeBuilder<InfoNewbieQuest>& t);

    void Open() override;
    void Close() override;

    void Start() override;
    void Update() override;
};

}  // namespace mower
