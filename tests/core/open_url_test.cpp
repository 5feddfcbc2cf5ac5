// The link handler: which addresses reach the system's opener, and what the refusal logs.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/app.h"
#include "platform/log.h"

namespace mower {
namespace {

struct UrlCase {
    std::string url;
    bool opened;
};

TEST(OpenURL, OnlyHttpAndHttpsWithoutSpacesOrControlCharactersReachTheOpener) {
    const UrlCase cases[] = {
        {"https://example.org/app?id=1", true},
        {"http://example.org", true},
        {"HTTPS://example.org/page", true},  // the scheme is case-insensitive
        {"HtTp://example.org", true},
        {"https://example.org/caf\xc3\xa9", true},  // UTF-8 in the path is the opener's to handle
        {"https://example.org/a\nb", false},
        {"https://example.org/\r\nX-Injected: 1", false},
        {"https://example.org/a b", false},
        {"https://example.org/\t", false},
        {std::string("https://example.org/\0x", 22), false},
        {"https://example.org/\x7f", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"httpx://example.org", false},
        {"https:example.org", false},
        {"https://", false},
        {"", false},
    };
    auto device = std::make_unique<HeadlessDevice>();
    HeadlessDevice* headless = device.get();
    Application::Install(std::move(device));
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.url);
        headless->lastOpenedURL.clear();
        Log::TakeCaptured();
        EXPECT_EQ(Application::OpenURL(c.url), c.opened);
        EXPECT_EQ(headless->lastOpenedURL, c.opened ? c.url : "");
        const auto lines = Log::TakeCaptured();
        ASSERT_EQ(lines.size(), c.opened ? 0u : 1u);
        // A refusal is one line: the address's control characters are shown escaped.
        if (!c.opened) EXPECT_EQ(lines[0].text.find('\n'), std::string::npos);
    }
    Application::Install(std::make_unique<HeadlessDevice>());
}

}  // namespace
}  // namespace mower
