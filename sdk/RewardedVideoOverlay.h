// The full-screen view our stand-in ad networks play a rewarded "video" in: the network's name,
// a countdown of real seconds and a close control. Closing before the countdown ends is a skip;
// at the end the video counts as watched, the view says so and closes itself after a short end
// card (or at once when the close control is pressed). It survives scene loads while it plays,
// as a network's own full-screen view would, and tells its network exactly once how it ended
// (a view destroyed from outside tells nothing; its network checks its handle each frame).
// Made from the template "sdk/RewardedVideo".
#pragma once

#include <functional>
#include <string>

#include "platform/component.h"
#include "platform/reflect.h"
#include "platform/ui.h"

namespace mower {

class RewardedVideoOverlay : public Component {
    MOWER_COMPONENT(RewardedVideoOverlay, Component)
public:
    std::string networkName;  // shown at the top
    float duration = 5.0f;    // real seconds of the video
    float remaining = 5.0f;   // real seconds left
    float endCard = 1.5f;     // real seconds the "reward earned" card stays before closing
    float skipAfter = -1.0f;  // < 0: none; else the viewer closes the video after this many seconds
    bool watched = false;     // the countdown reached its end
    Ref<Text> txtNetwork;
    Ref<Text> txtCountdown;
    Ref<Image> imgProgress;  // filled as the video plays

    // The ends of the video, for the network: watched (once, when the countdown ends) and closed
    // (once, with whether it was watched).
    std::function<void()> onWatched;
    std::function<void(bool watched)> onClosed;

    static void Reflect(TypeBuilder<RewardedVideoOverlay>& t);
    // Makes the view for one video and starts it.
    static RewardedVideoOverlay* Play(const std::string& networkName, float duration, float skipAfter);

    // The close control.
    void Close();

    void Update() override;
    void OnDestroy() override;

    static constexpr const char* kTemplate = "sdk/RewardedVideo";

private:
    void ShowCountdown();
    void Finish();
    float shown_ = 0;  // real seconds since the start
    float sinceWatched_ = 0;
    bool closed_ = false;
};

}  // namespace mower
