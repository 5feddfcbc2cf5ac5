// Shows a score and the stored best score, and keeps the best in the settings store under
// "bestScore". Bound to a scene event; no game code calls it.
//
// Limits: the best shown is the one stored before the call. Main thread only.
#pragma once

#include "platform/component.h"
#include "platform/reflect.h"
#include "platform/ui.h"

namespace mower {

class bestScore : public Component {
    MOWER_COMPONENT(bestScore, Component)
public:
    Ref<Text> scoreText, bestScoreText;
    int score = 0;  // set by the scene

    static void Reflect(TypeBuilder<bestScore>& t);

    void showScore();
};

}  // namespace mower
