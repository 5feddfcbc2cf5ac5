// The daily gift of the main menu: 24 hours after the player first saw it (5 minutes in the ads
// test mode) its claim button takes it once per installation, completing quest 19. The start of
// the wait is kept in the store ("SaveDayGiftTime", the packed date form below) across restarts,
// and a reminder is scheduled when the wait starts. Once "DailyGiftComplete" is stored the gift's
// object removes itself at every later menu visit.
//
// Packed date form: the instant in UTC as 100-nanosecond ticks since 0001-01-01 00:00:00, with
// the top bit set and the one below it clear (marking a local time), written as decimal text
// (so it is negative). A stored value that is not such a number restarts the wait, with a log
// line. The wait is measured on the engine's wall clock, so a clock set backwards only makes the
// gift come later; it is never handed out twice.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/component.h"
#include "platform/reflect.h"
#include "platform/time.h"
#include "platform/ui.h"

namespace mower {

class DailyGift : public Component {
    MOWER_COMPONENT(DailyGift, Component)
public:
    static constexpr const char* SAVE_DAY_GIFT_KEY = "SaveDayGiftTime";
    static constexpr const char* DAILY_GIFT_COMPLETE = "DailyGiftComplete";
    static constexpr int kQuest = 19;

    WallClock::TimePoint lastTime;  // when the wait started
    WallClock::TimePoint nowTime;   // when the gift becomes available
    double textTime = 0;            // seconds left; <= 0 once available
    Ref<Text> txtTimer;             // the countdown, or the take text

    static void Reflect(TypeBuilder<DailyGift>& t);

    // The claim button.
    void OnClickGetDailyReward();

    void Awake() override;
    void FixedUpdate() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

    // The packed date form, both ways; nullopt for text that is not a packed local time.
    static std::string Pack(WallClock::TimePoint when);
    static std::optional<WallClock::TimePoint> Unpack(const std::string& text);
    // "HH:MM:SS" of a positive span (hours keep counting past 99).
    static std::string FormatSpan(double seconds);

private:
    void Save() const;
    double WaitSeconds() const;
    bool taken_ = false;
};

}  // namespace mower
