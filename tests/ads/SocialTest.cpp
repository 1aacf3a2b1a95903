// The daily colour, the rating prompt and sharing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "monetisation/AppRater.h"
#include "monetisation/DailyBonus.h"
#include "platform/browser/Browser.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace vorn {
namespace {

// Clock values here are whole ticks in 64-bit integers, so the time differences below can be
// compared exactly.
constexpr int64_t HOUR = DateTime::TicksPerHour;

class Social : public testing::EngineFixture {
protected:
    void TearDown() override {
        // The overridden clock is static and would otherwise stay fixed for the tests that follow.
        DateTime::SetUtcNowOverride(0);
        EngineFixture::TearDown();
    }
    // Day 1, 10:00 UTC.
    static int64_t Day1() {
        int64_t t = 0;
        // Dates are written month first, so this is 1 March. EXPECT is used because an ASSERT
        // cannot appear in a function that returns a value.
        EXPECT_TRUE(DailyBonus::ParseDate("03/01/2026 10:00:00", t));
        return t;
    }
    DailyBonus* Bonus(int car = 0, int colour = 3) {
        Node* n = Node::Create("Bonus");
        // The car and colour numbers are part of the stored key, such as LastPlayTime_0_3, so they
        // are set before the component starts. The frame afterwards lets it start.
        n->SetActive(false);
        auto* b = n->AddComponent<DailyBonus>();
        b->carNum = car;
        b->colorNum = colour;
        n->SetActive(true);
        Frames(1);
        return b;
    }
};

TEST_F(Social, TheDailyColourIsDueADayAfterTheFirstVisitHoweverOftenItStarts) {
    DateTime::SetUtcNowOverride(Day1());
    DailyBonus* first = Bonus();
    EXPECT_EQ(first->GetRemainingTime(), 24 * HOUR);
    // Despite the key's name, the stored value is the moment of unlocking: 1 March 10:00 plus 24
    // hours.
    EXPECT_EQ(Prefs::GetString("LastPlayTime_0_3"), "03/02/2026 10:00:00");
    DateTime::SetUtcNowOverride(Day1() + 23 * HOUR);
    DailyBonus* later = Bonus();
    // The second component finds the stored time and keeps it, leaving 24 - 23 = 1 hour. Writing a
    // new time on each start would push the unlock back for ever.
    EXPECT_EQ(later->GetRemainingTime(), HOUR);
    int reached = -1;
    later->onReached.AddListener([&](int c) { reached = c; });
    // One tick past the stored moment, so the result does not depend on whether the exact moment
    // counts as reached.
    DateTime::SetUtcNowOverride(Day1() + 24 * HOUR + 1);
    Frames(1);
    EXPECT_EQ(reached, 3);
}

TEST_F(Social, AnOpenColourOrACarNotYetOpenedRunsNoBonus) {
    Prefs::SetInt("ColorState_0_3", 0);
    EXPECT_FALSE(Bonus(0, 3)->IsReached());
    // A missing key shows that no countdown was even begun, which a false IsReached alone would
    // not prove.
    EXPECT_FALSE(Prefs::HasKey("LastPlayTime_0_3"));
    EXPECT_FALSE(Bonus(2, 1)->IsReached());  // no "Car2Open"
    EXPECT_FALSE(Prefs::HasKey("LastPlayTime_2_1"));
}

TEST_F(Social, AnUnreadableUnlockTimeIsLoggedAndLocksForAFreshDay) {
    DateTime::SetUtcNowOverride(Day1());
    // The " PM" text is a good date with something left over, so the parser has to reject trailing
    // characters. "13/45" has the right shape but no such month or day.
    for (const char* stored : {"yesterday", "13/45/2026 10:00:00", "03/01/2026 10:00:00 PM", ""}) {
        SCOPED_TRACE(stored);
        Prefs::SetString("LastPlayTime_0_3", stored);
        // Messages from the pass before are dropped, so each stored text has to produce its own.
        log->Clear();
        DailyBonus* b = Bonus();
        EXPECT_TRUE(log->Contains("cannot be read"));
        EXPECT_EQ(b->GetRemainingTime(), 24 * HOUR);  // locked, never open
    }
}

TEST(DailyBonusDates, WriteAndReadTheSameMoment) {
    int64_t t = 0;
    ASSERT_TRUE(DailyBonus::ParseDate("12/24/2026 23:59:58", t));
    EXPECT_EQ(DailyBonus::FormatDate(t), "12/24/2026 23:59:58");
    // Day 30 is within the usual range but February never has it, so the parser must check the
    // length of the month.
    EXPECT_FALSE(DailyBonus::ParseDate("02/30/2026 10:00:00", t));
}

TEST_F(Social, StarsChooseTheMailOrTheStore) {
    Node* bar = Node::Create("Bar");
    bar->SetActive(false);
    std::vector<Toggle*> stars;
    // The stars are created under the inactive bar before RatingBar is added, so all five are in
    // place when it starts.
    for (int i = 0; i < 5; ++i) stars.push_back(Node::Create("Star", bar)->AddComponent<Toggle>());
    auto* rating = bar->AddComponent<RatingBar>();
    auto* rater = Node::Create("Rater")->AddComponent<AppRater>();
    rater->emailButton = Handle<Node>(Node::Create("Mail"));
    rater->rateButton = Handle<Node>(Node::Create("Store"));
    rating->onRatingChanged.AddListener([rater](int r) { rater->OnRatingChanged(r); });
    bar->SetActive(true);
    Frames(1);
    struct Case {
        int star;  // index tapped
        bool mail, store;
    };
    // Ratings of 1 and 2 lead to the mail button, and 3 or more to the store button. The rating is
    // the tapped index plus one, so index 2 is the first that offers the store.
    for (Case c :
         {Case{0, true, false}, Case{1, true, false}, Case{2, false, true}, Case{4, false, true}}) {
        SCOPED_TRACE(c.star);
        ASSERT_TRUE(stars[size_t(c.star)]->Press());
        EXPECT_EQ(rating->rating(), c.star + 1);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(stars[size_t(i)]->isOn, i <= c.star);
        EXPECT_EQ(rater->emailButton->activeSelf(), c.mail);
        EXPECT_EQ(rater->rateButton->activeSelf(), c.store);
    }
    // Tapping a lit star again keeps the rating (and the star stays lit).
    stars[2]->Press();
    // Coming from a rating of 5, tapping index 2 lowers it to 3.
    EXPECT_EQ(rating->rating(), 3);
    stars[2]->Press();
    EXPECT_EQ(rating->rating(), 3);
    // A toggle normally turns off when pressed while on, so the bar has to light the tapped star
    // again.
    EXPECT_TRUE(stars[2]->isOn);
    EXPECT_FALSE(stars[3]->isOn);
    rating->CleanRating();
    // Clearing the rating has to reach the listener too, as it is what hides both buttons.
    EXPECT_FALSE(rater->emailButton->activeSelf());
    EXPECT_FALSE(rater->rateButton->activeSelf());
}

TEST_F(Social, TheMailAndTheShareGoThroughTheBrowser) {
    BrowserRecorder browser;
    auto* rater = Node::Create("Rater")->AddComponent<AppRater>();
    rater->SendEmail();
    ASSERT_EQ(browser.opened.size(), 1u);
    EXPECT_EQ(browser.opened[0], "mailto:support@vorn.example?subject=Vorn%20v0.1.0");

    testing::TempDir dir;
    const auto folder = dir.path / "My Pictures" / "Vorn Share";
    auto* share = Node::Create("Share")->AddComponent<ScreenshotShare>();
    Text* status = Node::Create("Status")->AddComponent<Text>();
    share->status = Handle<Text>(status);
    share->statusSeconds = 2.f;
    ASSERT_TRUE(share->Share("Download now! Mobile game Vorn", (folder / "screenshot.png").string(),
                             "https://store.example/vorn", "", "Share with..."));
    // Where it went is on screen for a while, as the desktop may have nothing to show it with.
    EXPECT_EQ(status->text, "Saved in " + folder.string());
    Seconds(1.0);
    EXPECT_FALSE(status->text.empty());
    Seconds(1.5);
    EXPECT_TRUE(status->text.empty());
    std::ifstream text(folder / "share.txt");
    std::string line1, line2;
    std::getline(text, line1);
    std::getline(text, line2);
    EXPECT_EQ(line1, "Download now! Mobile game Vorn");
    EXPECT_EQ(line2, "https://store.example/vorn");
    ASSERT_EQ(browser.opened.size(), 2u);
    EXPECT_EQ(browser.opened[1], Browser::FileAddress(folder));
    EXPECT_NE(browser.opened[1].find("My%20Pictures"), std::string::npos);
}

TEST_F(Social, OnlyAnExistingAbsolutePathIsShown) {
    BrowserRecorder browser;
    // A relative path is refused, and so is an absolute one that does not exist; neither reaches
    // the opener.
    EXPECT_FALSE(Browser::OpenLocal("relative/path"));
    EXPECT_FALSE(Browser::OpenLocal("/no/such/folder/anywhere"));
    EXPECT_TRUE(browser.opened.empty());
    // FileAddress only builds text and needs no existing path. Slashes are kept, "ü" becomes its
    // two UTF-8 bytes C3 BC, and ";" becomes %3B.
    EXPECT_EQ(Browser::FileAddress("/a b/ü;x"), "file:///a%20b/%C3%BC%3Bx");
}

}  // namespace
}  // namespace vorn
