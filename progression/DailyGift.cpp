// The daily gift's wait, countdown and claim.
#include "progression/DailyGift.h"

#include <chrono>
#include <cstdio>

#include "frontend/DontDestroy.h"
#include "localization/Localizator.h"
#include "platform/gameobject.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "progression/QuestManager.h"
#include "services/ADS.h"
#include "services/NotificationManager.h"

namespace mower {

// Runs a one-time reward on a wall-clock wait. Awake restores the start of the wait from the
// store, or begins a new one, and derives the deadline that the other methods work from.
// FixedUpdate turns the deadline into seconds left and label text, and the claim runs it again
// before deciding. Pack and Unpack carry the start through the store, so time spent with the game
// closed counts as waited.
MOWER_REGISTER(DailyGift)

namespace {

using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
// 0001-01-01 00:00:00 to 1970-01-01 00:00:00 in 100 ns ticks.
constexpr std::int64_t kEpochTicks = 621355968000000000LL;
constexpr std::uint64_t kLocalKind = 0x8000000000000000ULL;
// The two top bits hold the kind and the low 62 the ticks; kTicksMax is below 2^62, so valid ticks
// never reach the kind bits.
constexpr std::uint64_t kKindMask = 0xC000000000000000ULL;
constexpr std::int64_t kTicksMax = 3155378975999999999LL;  // 9999-12-31 23:59:59.9999999

}  // namespace

void DailyGift::Reflect(TypeBuilder<DailyGift>& t) {
    t.Field(MOWER_MEMBER(textTime))
        .Field(MOWER_MEMBER(txtTimer))
        .Method("OnClickGetDailyReward", &DailyGift::OnClickGetDailyReward);
}

std::string DailyGift::Pack(WallClock::TimePoint when) {
    // The cast drops anything finer than 100 ns. The 1970 epoch itself gives 621355968000000000
    // ticks, stored as "-8602016068854775808".
    const std::int64_t ticks =
        std::chrono::duration_cast<Ticks>(when.time_since_epoch()).count() + kEpochTicks;
    return std::to_string(static_cast<std::int64_t>(kLocalKind | static_cast<std::uint64_t>(ticks)));
}

std::optional<WallClock::TimePoint> DailyGift::Unpack(const std::string& text) {
    long long value = 0;
    int used = 0;
    // %n gives the characters consumed, so trailing text is refused: "12x" reads 12 with used = 2
    // against a size of 3.
    if (text.empty() || std::sscanf(text.c_str(), "%lld%n", &value, &used) != 1 || used != int(text.size()))
        return std::nullopt;
    const auto bits = static_cast<std::uint64_t>(value);
    if ((bits & kKindMask) != kLocalKind) return std::nullopt;
    const auto ticks = static_cast<std::int64_t>(bits & ~kKindMask);
    // The wall clock holds nanoseconds: keep to the years it can hold.
    if (ticks < kEpochTicks || ticks > kTicksMax ||
        ticks - kEpochTicks > std::int64_t(2200 - 1970) * 365 * 864000000000LL)
        return std::nullopt;
    // The last bound above is 83950 days, about 7.25e18 ns, so the conversion fits a signed 64-bit
    // count.
    return WallClock::TimePoint(
        std::chrono::duration_cast<WallClock::TimePoint::duration>(Ticks(ticks - kEpochTicks)));
}

std::string DailyGift::FormatSpan(double seconds) {
    // The fraction is cut off, so 90061.9 becomes 90061 and prints as "25:01:01".
    const long long total = static_cast<long long>(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", total / 3600, (total / 60) % 60, total % 60);
    return text;
}

double DailyGift::WaitSeconds() const {
    return ADS::Instance && ADS::Instance->testOn ? 5 * 60.0 : 24 * 3600.0;
}

void DailyGift::Awake() {
    GameObject* label = gameObject()->Find("txtTimer");
    // A label already set through reflection wins; the child lookup is the fallback.
    if (!txtTimer && label) txtTimer = label->GetComponent<Text>();
    const bool complete = Prefs::HasKey(DAILY_GIFT_COMPLETE);
    if (complete) Destroy(gameObject());

    std::optional<WallClock::TimePoint> stored;
    if (Prefs::HasKey(SAVE_DAY_GIFT_KEY)) {
        stored = Unpack(Prefs::GetString(SAVE_DAY_GIFT_KEY));
        if (!stored)
            Log::Error("DailyGift: \"SaveDayGiftTime\" is not a stored time (" +
                       Prefs::GetString(SAVE_DAY_GIFT_KEY) + "); the wait starts again");
    }
    const auto wait = std::chrono::duration_cast<WallClock::TimePoint::duration>(
        std::chrono::duration<double>(WaitSeconds()));
    if (stored) {
        lastTime = *stored;
    } else {
        lastTime = WallClock::Now();
        // A taken gift needs no reminder, whatever happened to its start time.
        if (!complete && NotificationManager::Instance)
            NotificationManager::Instance->MakeNotification(Localizator::GetTextValue("dailyGift.PushTitle"),
                                                            Localizator::GetTextValue("dailyGift.PushDesc"),
                                                            lastTime + wait);
        // Stored at once, so a restart continues this wait instead of beginning another.
        Save();
    }
    nowTime = lastTime + wait;
    FixedUpdate();
}

void DailyGift::FixedUpdate() {
    textTime = std::chrono::duration<double>(nowTime - WallClock::Now()).count();
    if (Text* label = txtTimer.Get())
        label->text = textTime <= 0 ? Localizator::GetTextValue("take") : FormatSpan(textTime);
}

void DailyGift::OnClickGetDailyReward() {
    if (DontDestroy::Instance) DontDestroy::Instance->PlayTrack(0);
    // Refreshes textTime, so the decision rests on the present moment and not on the last fixed
    // step.
    FixedUpdate();
    if (textTime > 0 || taken_) return;
    // Blocks a further press from crediting the quest again while this object still exists.
    taken_ = true;
    Prefs::SetInt(DAILY_GIFT_COMPLETE, 1);
    Prefs::DeleteKey(SAVE_DAY_GIFT_KEY);
    if (QuestManager* quests = QuestManager::Instance.Get()) {
        quests->addToQuest(kQuest, 1);
        quests->CheckQuest();
    }
    Destroy(gameObject());
}

void DailyGift::Save() const {
    Prefs::SetString(SAVE_DAY_GIFT_KEY, Pack(lastTime));
    Prefs::Save();
}

void DailyGift::OnApplicationPause(bool paused) {
    if (paused) Save();
}

void DailyGift::OnDestroy() {
    Save();
}

}  // namespace mower
