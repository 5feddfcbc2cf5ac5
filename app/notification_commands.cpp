// The scenario runner's `notifications`: every reminder still scheduled, one a line, as
// "YYYY-MM-DD HH:MM:SS | title | text" with the fire time on the runner's (virtual) clock.
#include <ctime>
#include <ostream>

#include "app/runner_hooks.h"
#include "platform/notifications.h"

namespace mower {
namespace {

std::string FormatUnix(std::int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

const bool registered =
    RegisterRunnerCommand("notifications", [](const std::vector<std::string>& args, std::ostream& out) {
        if (!args.empty()) return std::string("usage: notifications");
        for (const ScheduledNotification& r : Notifications::Get().Scheduled())
            out << FormatUnix(r.notification.fireTime) << " | " << r.notification.title << " | "
                << r.notification.text << "\n";
        return std::string();
    });

}  // namespace
}  // namespace mower
