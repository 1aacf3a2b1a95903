/*
 * Checks which addresses Browser::OpenURL hands to the opener, and that nothing is launched when
 * no opener is hooked in. Where a BrowserRecorder is present it collects the addresses, so no real
 * browser is needed.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/browser/Browser.h"

namespace vorn {
namespace {

struct UrlCase {
    const char* url;
    bool allowed;
};

void PrintTo(const UrlCase& c, std::ostream* os) {
    *os << '"' << c.url << '"';
}

class BrowserUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(BrowserUrlTest, OnlyWebAndMailAddressesReachTheOpener) {
    Engine engine;
    BrowserRecorder recorder;
    LogCapture log;
    const UrlCase& c = GetParam();
    EXPECT_EQ(Browser::OpenURL(c.url), c.allowed);
    if (c.allowed) {
        // The address must arrive unchanged, with its letter case, query and escapes as the caller
        // wrote them.
        EXPECT_EQ(recorder.opened, (std::vector<std::string>{c.url}));
    } else {
        EXPECT_TRUE(recorder.opened.empty());
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Browser: refused to open"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, BrowserUrlTest,
    ::testing::Values(
        UrlCase{"https://store-a.example/app/vorn", true}, UrlCase{"http://example.com", true},
        UrlCase{"HTTPS://Example.com/path?q=1#top", true},
        UrlCase{"mailto:support@example.com?subject=Hi%20there", true}, UrlCase{"", false},
        UrlCase{"file:///etc/passwd", false}, UrlCase{"javascript:alert(1)", false},
        UrlCase{"steam://run/1", false}, UrlCase{"--help", false}, UrlCase{"example.com", false},
        UrlCase{"https://", false}, UrlCase{"https:///path", false},
        UrlCase{"https://example.com/a b", false}, UrlCase{"https://example.com/\n--x", false},
        UrlCase{"https://example.com/$(reboot)\x7f", false}, UrlCase{"mailto:", false}));

TEST(BrowserTest, OverlongAddressIsRefused) {
    Engine engine;
    BrowserRecorder recorder;
    // The address has 20 + 3000 = 3020 characters, all of them acceptable, so only its length can
    // cause the refusal.
    std::string url = "https://example.com/" + std::string(3000, 'a');
    EXPECT_FALSE(Browser::OpenURL(url));
    EXPECT_TRUE(recorder.opened.empty());
}

TEST(BrowserTest, HeadlessRunWithoutHookLaunchesNothing) {
    Engine engine;
    LogCapture log;
    // The address itself is acceptable, so the false result comes from the headless run.
    EXPECT_FALSE(Browser::OpenURL("https://example.com"));
    EXPECT_TRUE(log.Contains("headless run, not opening"));
}

TEST(BrowserTest, NoEngineWithoutHookLaunchesNothing) {
    LogCapture log;
    EXPECT_FALSE(Browser::OpenURL("https://example.com"));
    EXPECT_TRUE(log.Contains("not opening"));
}

}  // namespace
}  // namespace vorn
