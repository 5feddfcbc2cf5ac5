// The message bar: one short text slides in from its resting place, stays `timeOut` seconds of
// game time and slides back; a tap on the bar sends it away at once. A message asked for while
// one shows is dropped, not queued. The bar rests at `startPos` (hidden) and shows at
// `startPos` - (0, 100, 0). Slides last `timeMove` seconds with a smoothstep blend and end
// exactly on their target. Lives on the ads controller's long-lived canvas, so every scene has
// it; the later options screen may move it into its own scenes.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/component.h"
#include "platform/coroutine.h"
#include "platform/reflect.h"
#include "platform/ui.h"

namespace mower {

class Snackbox : public Component {
    MOWER_COMPONENT(Snackbox, Component)
public:
    static inline Ref<Snackbox> Instance;

    float timeMove = 0.3f;   // seconds of one slide
    float timeOut = 2.5f;    // seconds from showing to sliding away (game time)
    bool isShowing = false;  // a message is shown or sliding in
    glm::vec3 startPos{0.0f};
    glm::vec3 endPos{0.0f};
    Ref<Text> _textMessage;  // the child "Text"

    static void Reflect(TypeBuilder<Snackbox>& t);

    // Shows `text` unless a message is showing; the flags do not change anything.
    void ShowMessage(const std::string& text, bool toggle = false, bool HeroQuest = false);
    // Slides the message away now (also the bar's tap).
    void onClickMessage();

    void Awake() override;
    void Start() override;

private:
    Coroutine Translation(glm::vec3 from, glm::vec3 to, float duration);
    bool started_ = false;
};

}  // namespace mower
