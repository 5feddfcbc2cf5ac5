// The stand-in networks' full-screen video view.
#include "sdk/RewardedVideoOverlay.h"

#include <cmath>

#include "platform/gameobject.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace mower {

// Runs a timed video view in two phases. Play creates the view and fills in its times, and Update
// counts down until the video is watched, then waits out the end card. A skip or the end card
// leads to Close, which reports through onClosed whether the video was watched and then destroys
// the object. Play sets neither callback, so they have to be attached to the view it returns.
MOWER_REGISTER(RewardedVideoOverlay)

void RewardedVideoOverlay::Reflect(TypeBuilder<RewardedVideoOverlay>& t) {
    t.Field("networkName", &RewardedVideoOverlay::networkName)
        .Field("duration", &RewardedVideoOverlay::duration)
        .Field("remaining", &RewardedVideoOverlay::remaining)
        .Field("endCard", &RewardedVideoOverlay::endCard)
        .Field("skipAfter", &RewardedVideoOverlay::skipAfter)
        .Field("watched", &RewardedVideoOverlay::watched)
        .Field("txtNetwork", &RewardedVideoOverlay::txtNetwork)
        .Field("txtCountdown", &RewardedVideoOverlay::txtCountdown)
        .Field("imgProgress", &RewardedVideoOverlay::imgProgress)
        .Method("Close", &RewardedVideoOverlay::Close);
}

RewardedVideoOverlay* RewardedVideoOverlay::Play(const std::string& networkName, float duration,
                                                 float skipAfter) {
    GameObject* go = Instantiate(Resources::LoadTemplate(kTemplate));
    RewardedVideoOverlay* view = go ? go->GetComponent<RewardedVideoOverlay>() : nullptr;
    if (!view) {
        Log::Error(std::string("ads: the video view ") + kTemplate +
                   " is missing or has no RewardedVideoOverlay");
        if (go) Destroy(go);
        return nullptr;
    }
    // A scene change would otherwise destroy the view, and OnDestroy drops onClosed without
    // calling it.
    DontDestroyOnLoad(go);
    view->networkName = networkName;
    view->duration = duration;
    view->remaining = duration;
    view->skipAfter = skipAfter;
    if (view->txtNetwork) view->txtNetwork->text = networkName;
    view->ShowCountdown();
    return view;
}

void RewardedVideoOverlay::ShowCountdown() {
    // With a duration of 30 and 12 left the bar is at 0.6. A duration of zero shows a full bar
    // instead of dividing by it.
    if (imgProgress)
        imgProgress->fillAmount = duration > 0 ? 1.0f - std::max(remaining, 0.0f) / duration : 1.0f;
    if (!txtCountdown) return;
    // The seconds are rounded up, so 0.2 left still shows 1.
    if (watched)
        txtCountdown->text = "Reward earned";
    else
        txtCountdown->text = std::to_string(static_cast<int>(std::ceil(std::max(remaining, 0.0f))));
}

void RewardedVideoOverlay::Update() {
    if (closed_) return;
    // Unscaled time keeps the video running while the game's time scale is zero.
    const float dt = Time::unscaledDeltaTime();
    shown_ += dt;
    if (!watched) {
        // A negative skipAfter turns skipping off. The test comes before the countdown, so when
        // both run out in the same frame the skip wins and watched stays false.
        if (skipAfter >= 0 && shown_ >= skipAfter) {
            Close();
            return;
        }
        remaining -= dt;
        if (remaining <= 0) {
            remaining = 0;
            watched = true;
            ShowCountdown();
            if (onWatched) onWatched();
            return;
        }
        ShowCountdown();
        return;
    }
    sinceWatched_ += dt;
    if (sinceWatched_ >= endCard) Close();
}

void RewardedVideoOverlay::Close() {
    if (closed_) return;
    Finish();
    Destroy(gameObject());
}

void RewardedVideoOverlay::Finish() {
    // Set before the handler runs, so a Close call from inside it returns at once.
    closed_ = true;
    // Taken out first: the network's handler may start the next video.
    auto closed = std::move(onClosed);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly.
    onClosed = nullptr;
    onWatched = nullptr;
    if (closed) closed(watched);
}

void RewardedVideoOverlay::OnDestroy() {
    // Taken down from outside (the world closing) there is no one left to tell: a network that
    // is still waiting notices the view is gone at its next frame.
    onClosed = nullptr;
    onWatched = nullptr;
}

}  // namespace mower
