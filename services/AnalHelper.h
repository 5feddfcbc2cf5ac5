// The game's reports to the analytics services. Analytics A gets bare event names built from an
// event kind and up to three text parts; analytics B gets one-entry parameter maps, and only for
// players of the new cohort (newPlayerCohort == 1, the profile's Var::newPlayer). Both go to our stand-ins
// (sdk/), which keep a local journal and send nothing.
//
// Name building: the kind's name, then the parts joined by "_": all three when `forth` is set
// (even if the others are empty: EV_WIN___x), the first two when `third` is set, the first when
// only `second` is set, else the kind alone. Callers pass "" for parts they do not use.
// Limits: stateless; main thread only.
#pragma once

#include <string>
#include <string_view>

#include "platform/analytics.h"

namespace mower {

class AnalHelper {
public:
    enum class TypeEvent {
        EV_TUTCMPLT = 0,
        EV_TUTSTART = 1,
        EV_START = 2,
        EV_LOSE = 3,
        EV_WIN = 4,
        EV_EAR = 5,
        EV_OPN = 6,
        EV_CHS = 7,
        EV_RATE = 8,
        EV_PUGFT = 9,
        AD_INT = 10,
        AD_REW = 11,
        BTN_CNT = 12,
    };

    // 1 for a player of the new cohort; the profile loads it (Var::newPlayer is this value).
    static inline int newPlayerCohort = 0;

    static const char* Name(TypeEvent type);
    static std::string EventName(TypeEvent type, std::string_view second = "", std::string_view third = "",
                                 std::string_view forth = "");

    // Logs one analytics-A event named by the rule above.
    static void SendEvent(TypeEvent type, std::string_view second = "", std::string_view third = "",
                          std::string_view forth = "");
    // Logs the analytics-A event `name`_`count` (PLAYER_KILLS_3).
    static void SendSpecialEvent(std::string_view name, int count);

    // One analytics-B report with a single parameter, for new players only; skipped when the
    // service has no instance or newPlayerCohort is not 1.
    static void SendReportB(std::string_view event, const std::string& param, EventParam value);
    // Asks analytics B to deliver its buffered reports now (new players only, as above).
    static void FlushReportsB();
};

}  // namespace mower
