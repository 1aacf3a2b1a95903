// The real garage scene, headless: the carousel of the catalogue's cars, car and colour locks,
// the colour dialogs and their advert, tint and plate, and the way into painting and back.
#include <gtest/gtest.h>

#include "app/Game.h"
#include "app/cars/CarTemplates.h"
#include "core/ContentSettings.h"
#include "core/PlayerInfo.h"
#include "core/SceneTransaction.h"
#include "core/VornScene.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "garage/CarTuningController.h"
#include "garage/ColorButton.h"
#include "garage/GarageController2.h"
#include "garage/PaintHost.h"
#include "garage/PaintObject.h"
#include "monetisation/AdsManagerV2.h"
#include "platform/ads/AdPresenter.h"
#include "platform/browser/Browser.h"
#include "support/GameFixture.h"

namespace vorn {
namespace {

constexpr int64_t HOUR = DateTime::TicksPerHour;

class Garage : public testing::GameScenesFixture {
protected:
    void SetUp() override { GameScenesFixture::SetUp(); }
    void TearDown() override {
        AdPresenter::SetHook({});
        DateTime::SetUtcNowOverride(0);
        EngineFixture::TearDown();
    }
    void Open() {
        SceneManager::LoadScene(int(VornScene::GARAGE));
        ASSERT_TRUE(engine->RunUntil(
            [] { return SceneManager::ActiveSceneIndex() == int(VornScene::GARAGE); }, 300));
        Frames(2);
        garage = Node::FindObjectOfType<GarageController2>();
        ASSERT_NE(garage, nullptr);
    }
    static bool Shown(const char* name) {
        Node* n = UI::Find(name);
        return n && n->activeInHierarchy();
    }
    CarTuningController* Tuning() const { return garage->tuningController.Get(); }
    ColorButton* Slot(int i) const { return garage->buttons.at(size_t(i)).Get(); }
    // The first body colour slot with this lock on the shown car, or -1.
    int SlotWith(ColorLockType lock) const {
        for (int i = 0; i < int(garage->buttons.size()); ++i)
            if (ColorState* cc = Slot(i)->colorEntity(); cc && cc->lockType == lock) return i;
        return -1;
    }
    std::string Stored(const std::string& carId) const {
        return Prefs::GetString(CarTuningController::TuningPrefsTagOf(carId));
    }

    // Null until Open has succeeded.
    GarageController2* garage = nullptr;
};

TEST_F(Garage, BrowsesEveryCatalogueCarWithTheEndButtonsHidden) {
    // Stored before loading so that the scene starts from an id the catalogue does not know.
    PlayerInfo::SetCurrentCar("no such car");
    Open();
    const auto& cars = ContentSettings::Instance()->cars;
    ASSERT_EQ(cars.size(), 6u);
    // An unknown stored car falls back to the first one, and that is stored.
    EXPECT_EQ(PlayerInfo::CurrentCar().value_or(""), cars[0]->id);
    EXPECT_FALSE(Shown("BtnPrevious"));
    // Walks forward with the button itself. At each stop the stored car, the visible model and the
    // labels must agree with the catalogue's entry.
    for (size_t i = 0; i < cars.size(); ++i) {
        SCOPED_TRACE(cars[i]->id);
        EXPECT_EQ(PlayerInfo::CurrentCar().value_or(""), cars[i]->id);
        Node* shown = garage->currentCar.Get();
        ASSERT_NE(shown, nullptr);
        // Exactly the current model is shown.
        int active = 0;
        // Models of cars already visited may stay in the container, so the visible ones are
        // counted, not the children.
        for (int c = 0; c < garage->carContainer->childCount(); ++c)
            active += garage->carContainer->GetChild(c)->activeSelf() ? 1 : 0;
        EXPECT_EQ(active, 1);
        EXPECT_EQ(UI::Find("CarName")->GetComponent<Text>()->text.size() > 0, true);
        EXPECT_EQ(UI::Find("Power")->GetComponent<Text>()->text,
                  std::to_string(cars[i]->enginePower));
        EXPECT_FALSE(UI::Find("MaxSpeed")->GetComponent<Text>()->text.empty());
        // With six cars the button shows at indices 0 to 4 and is gone at 5.
        EXPECT_EQ(Shown("BtnNext"), i + 1 < cars.size());
        if (i + 1 < cars.size()) {
            ASSERT_TRUE(UI::Press("BtnNext"));
            Frames(1);
        }
    }
    // The loop ends on index 5, so one step back is index 4.
    ASSERT_TRUE(UI::Press("BtnPrevious"));
    Frames(1);
    EXPECT_EQ(PlayerInfo::CurrentCar().value_or(""), cars[4]->id);
}

TEST_F(Garage, ATimeLockedCarCountsDownAndOpensWhenTheTimeIsUp) {
    const int64_t start = int64_t(63'900'000'000) * DateTime::TicksPerSecond;
    DateTime::SetUtcNowOverride(start);
    PlayerInfo::SetFirstLaunchDate(start);
    PlayerInfo::SetCurrentCar("coupe");  // unlocks by itself 24 hours after the first launch
    Open();
    EXPECT_TRUE(Shown("LockObject"));
    EXPECT_FALSE(Shown("AvailableCarButtons"));
    EXPECT_FALSE(Shown("BtnParts"));
    EXPECT_TRUE(garage->CountdownRunning());
    EXPECT_EQ(UI::Find("CarLockTimer")->GetComponent<Text>()->text, "Time to unlock\n24:00:00");
    // One of its colours waits the same 24 hours.
    const int byTime = SlotWith(ColorLockType::ByTime);
    ASSERT_GE(byTime, 0);
    ASSERT_EQ(Slot(byTime)->colorEntity()->lockHours, 24.f);
    EXPECT_TRUE(Slot(byTime)->IsLocked());

    DateTime::SetUtcNowOverride(start + 23 * HOUR + 59 * DateTime::TicksPerMinute +
                                5 * DateTime::TicksPerSecond);
    Frames(5);
    EXPECT_EQ(UI::Find("CarLockTimer")->GetComponent<Text>()->text, "Time to unlock\n0:00:55");

    DateTime::SetUtcNowOverride(start + 24 * HOUR + DateTime::TicksPerSecond);
    Frames(5);
    EXPECT_FALSE(Shown("LockObject"));
    EXPECT_TRUE(Shown("AvailableCarButtons"));
    EXPECT_FALSE(garage->CountdownRunning());
    // Opened while shown: the shop is offered and the colour locks go on counting.
    EXPECT_TRUE(Shown("BtnParts"));
    Frames(5);
    EXPECT_FALSE(Slot(byTime)->IsLocked());
    EXPECT_EQ(Slot(byTime)->timeText->text, "");
}

TEST_F(Garage, AStoreThatNeverSawTheMenuCountsTheWaitsFromNow) {
    const int64_t start = int64_t(63'900'000'000) * DateTime::TicksPerSecond;
    DateTime::SetUtcNowOverride(start);
    ASSERT_EQ(PlayerInfo::FirstLaunchDate(), 0);
    PlayerInfo::SetCurrentCar("coupe");
    Open();
    EXPECT_EQ(PlayerInfo::FirstLaunchDate(), start);
    EXPECT_TRUE(Shown("LockObject"));
    EXPECT_EQ(UI::Find("CarLockTimer")->GetComponent<Text>()->text, "Time to unlock\n24:00:00");
    EXPECT_TRUE(Slot(SlotWith(ColorLockType::ByTime))->IsLocked());
}

TEST_F(Garage, UnlockAllModeShowsNoLocksAndRunsNoCountdown) {
    PlayerInfo::SetIsAdmin(true);
    // A launch at this very moment means no waiting time has passed, so an open car is owed to the
    // mode and not to the clock.
    PlayerInfo::SetFirstLaunchDate(DateTime::UtcNowTicks());
    PlayerInfo::SetCurrentCar("police");
    Open();
    EXPECT_FALSE(Shown("LockObject"));
    EXPECT_TRUE(Shown("AvailableCarButtons"));
    EXPECT_FALSE(garage->CountdownRunning());
    // Slots hidden because the car has fewer colours are passed over.
    for (auto& slot : garage->buttons)
        if (slot->button->node()->activeSelf()) EXPECT_FALSE(slot->IsLocked());
}

TEST_F(Garage, AnAvailableColourIsAppliedAndStoredAtOnce) {
    PlayerInfo::SetCurrentCar("sedan");
    Open();
    ASSERT_TRUE(UI::Press("Color1"));
    Frames(1);
    // ColorIndex is the colour on show, lastColorIndex the one really applied. For an open colour
    // a click moves both.
    EXPECT_EQ(Tuning()->ColorIndex, 1);
    EXPECT_EQ(Tuning()->lastColorIndex, 1);
    EXPECT_EQ(Stored("sedan").substr(0, 2), "1|");
}

// A locked colour is previewed on the car while the dialog is open. That makes the shown and the
// applied index differ, and closing has to bring them together again.
TEST_F(Garage, ClosingTheVideoDialogPutsTheAppliedColourBack) {
    PlayerInfo::SetCurrentCar("sedan");
    Open();
    const int byAd = SlotWith(ColorLockType::ByAd);
    ASSERT_GE(byAd, 0);
    ASSERT_TRUE(Slot(byAd)->IsLocked());
    ASSERT_TRUE(UI::Press("Color" + std::to_string(byAd)));
    Frames(1);
    EXPECT_TRUE(Shown("DialogShowVideo"));
    EXPECT_EQ(Tuning()->ColorIndex, byAd);  // previewed
    // Keeping the plate meanwhile must not store the locked colour.
    garage->OnCarNumberSaved("ABC");
    // Saving the plate writes the whole tuning string, so the body colour in it must come from the
    // applied index. Two characters are compared, the index and its bar.
    EXPECT_NE(Stored("sedan").substr(0, 2), std::to_string(byAd) + "|");
    ASSERT_TRUE(UI::Press("BtnCloseVideo"));
    Frames(1);
    EXPECT_FALSE(Shown("DialogShowVideo"));
    EXPECT_EQ(Tuning()->ColorIndex, Tuning()->lastColorIndex);
    EXPECT_NE(Tuning()->ColorIndex, byAd);
}

TEST_F(Garage, AWatchedVideoUnlocksTheColourForGood) {
    PlayerInfo::SetCurrentCar("sedan");
    Open();
    AdsManagerV2::CreateManager();
    Seconds(5);  // the networks load
    // Replaces the advert by one that reports completion at once. Returning true tells the
    // presenter that the hook has handled it.
    AdPresenter::SetHook([](const AdPresentation&, AdPresenter::Finish finish) {
        finish(AdOutcome::Completed);
        return true;
    });
    const int byAd = SlotWith(ColorLockType::ByAd);
    ASSERT_GE(byAd, 0);
    ASSERT_TRUE(UI::Press("Color" + std::to_string(byAd)));
    Frames(1);
    ASSERT_TRUE(UI::Press("BtnWatchVideo"));
    // The reward need not arrive within the button press, so the engine runs until the colour has
    // been applied.
    ASSERT_TRUE(engine->RunUntil([&] { return Tuning()->lastColorIndex == byAd; }, 600));
    // Three places must agree afterwards: the stored reward, the slot and the saved tuning.
    EXPECT_TRUE(PlayerInfo::IsRewardRecieved("sedan", byAd));
    EXPECT_FALSE(Slot(byAd)->IsLocked());
    EXPECT_EQ(Stored("sedan").substr(0, 2), std::to_string(byAd) + "|");
    EXPECT_FALSE(Shown("DialogShowVideo"));
}

TEST_F(Garage, AVideoThatCannotStartSaysWhyAndClosingPutsTheColourBack) {
    PlayerInfo::SetCurrentCar("sedan");
    Open();
    AdsManagerV2::CreateManager();  // nothing loaded yet
    const int byAd = SlotWith(ColorLockType::ByAd);
    ASSERT_GE(byAd, 0);
    ASSERT_TRUE(UI::Press("Color" + std::to_string(byAd)));
    Frames(1);
    ASSERT_TRUE(UI::Press("BtnWatchVideo"));
    ASSERT_TRUE(engine->RunUntil(
        [] { return Shown("DialogNoVideo") || Shown("DialogNoConnection"); }, 60 * 4));
    EXPECT_FALSE(Shown("DialogShowVideo"));
    EXPECT_EQ(Tuning()->ColorIndex, byAd);  // still previewed under the message
    ASSERT_TRUE(UI::Press("BtnOk"));        // the shown dialog's
    Frames(1);
    EXPECT_EQ(Tuning()->ColorIndex, Tuning()->lastColorIndex);
    EXPECT_TRUE(Slot(byAd)->IsLocked());
}

TEST_F(Garage, ATimeLockedColourShowsItsRemainingTime) {
    const int64_t start = int64_t(63'900'000'000) * DateTime::TicksPerSecond;
    // One of the 24 hours is gone, so the slot and the dialog both have to read 23:00:00.
    DateTime::SetUtcNowOverride(start + HOUR);
    PlayerInfo::SetFirstLaunchDate(start);
    PlayerInfo::SetCurrentCar("sedan");
    // The first number in the key is the car's, the second the colour slot.
    Prefs::SetInt("ColorState_0_7", 0);  // the daily colour is open already: no bonus runs
    Open();
    const int byTime = SlotWith(ColorLockType::ByTime);  // 24 hours after the first launch
    ASSERT_GE(byTime, 0);
    EXPECT_TRUE(Slot(byTime)->IsLocked());
    EXPECT_EQ(Slot(byTime)->timeText->text, "23:00:00");
    ASSERT_TRUE(UI::Press("Color" + std::to_string(byTime)));
    Frames(1);
    EXPECT_TRUE(Shown("DialogTimeRemain"));
    EXPECT_EQ(UI::Find("TimeRemaining")->GetComponent<Text>()->text, "23:00:00");
    // Waited out: the next refresh opens it, and a click applies it.
    DateTime::SetUtcNowOverride(start + 25 * HOUR);
    Frames(5);
    EXPECT_FALSE(Slot(byTime)->IsLocked());
    // The dialog stays open when the time runs out, so it is closed before the colour is chosen.
    ASSERT_TRUE(UI::Press("BtnCloseTime"));
    ASSERT_TRUE(UI::Press("Color" + std::to_string(byTime)));
    Frames(1);
    EXPECT_EQ(Tuning()->lastColorIndex, byTime);
}

TEST_F(Garage, ATimedColourCountsDownAfterItsVideoAndLocksAgain) {
    const int64_t start = int64_t(63'900'000'000) * DateTime::TicksPerSecond;
    DateTime::SetUtcNowOverride(start);
    PlayerInfo::SetCurrentCar("sedan");
    Open();
    const int timed = SlotWith(ColorLockType::Timed);
    ASSERT_GE(timed, 0);
    // Read from the entry so that the test follows the length set in the scene.
    const float minutes = Slot(timed)->colorEntity()->unlockedMinutes;
    Slot(timed)->colorEntity()->MakeAvailable();  // what the paid advert does
    Frames(5);
    EXPECT_FALSE(Slot(timed)->IsLocked());
    // Minutes are padded to two digits, so an allowance of 5 reads "05:00". The clock has not
    // moved since the reward, so the full time is left.
    EXPECT_EQ(Slot(timed)->timeText->text, fmt::format("{:02}:00", int(minutes)));
    // One second beyond the allowance: 5 minutes would become 301 seconds.
    DateTime::SetUtcNowOverride(start + int64_t(minutes * 60 + 1) * DateTime::TicksPerSecond);
    Frames(5);
    EXPECT_TRUE(Slot(timed)->IsLocked());
    ASSERT_TRUE(UI::Press("Color" + std::to_string(timed)));
    Frames(1);
    // The lock is back in full, and the next click asks for another video.
    EXPECT_TRUE(Shown("DialogShowVideo"));
}

// Slot 7 of the sedan is tied to the daily bonus. The countdown text and the opening of the slot
// both follow the moved clock.
TEST_F(Garage, TheDailyColourOpensOnTheSedanWhenItsDayIsUp) {
    const int64_t start = int64_t(63'900'000'000) * DateTime::TicksPerSecond;
    DateTime::SetUtcNowOverride(start);
    PlayerInfo::SetCurrentCar("sedan");
    Open();
    ASSERT_TRUE(Slot(7)->IsLocked());
    EXPECT_EQ(UI::Find("DailyBonusText")->GetComponent<Text>()->text, "Daily colour in 24:00:00");
    // A second past the day, so the result does not hang on how the exact limit is treated.
    DateTime::SetUtcNowOverride(start + 24 * HOUR + DateTime::TicksPerSecond);
    Frames(5);
    EXPECT_FALSE(Slot(7)->IsLocked());
    ASSERT_TRUE(UI::Press("Color7"));
    Frames(1);
    EXPECT_EQ(Tuning()->lastColorIndex, 7);
}

TEST_F(Garage, TheDailyCountdownShowsOnlyBesideItsCar) {
    PlayerInfo::SetCurrentCar("sedan");
    Open();
    EXPECT_TRUE(Shown("DailyBonusText"));
    ASSERT_TRUE(UI::Press("BtnNext"));
    Frames(1);
    EXPECT_FALSE(Shown("DailyBonusText"));
    ASSERT_TRUE(UI::Press("BtnPrevious"));
    Frames(1);
    EXPECT_TRUE(Shown("DailyBonusText"));
}

TEST_F(Garage, TheStarOpensTheRatingPromptAndItsAnswersLeadOut) {
    PlayerInfo::SetCurrentCar("sedan");
    Open();
    BrowserRecorder browser;
    struct Case {
        const char* star;
        const char* offered;
        const char* hidden;
        const char* opens;
    };
    for (const Case& c : {Case{"Star2", "BtnMailUs", "BtnRateInStore", "mailto:"},
                          Case{"Star4", "BtnRateInStore", "BtnMailUs", "https://"}}) {
        SCOPED_TRACE(c.star);
        ASSERT_TRUE(UI::Press("BtnRate"));
        Frames(20);
        ASSERT_TRUE(Shown("RatePrompt"));
        EXPECT_FALSE(Shown("BtnMailUs"));
        EXPECT_FALSE(Shown("BtnRateInStore"));
        ASSERT_TRUE(UI::Press(c.star));
        Frames(1);
        EXPECT_TRUE(Shown(c.offered));
        EXPECT_FALSE(Shown(c.hidden));
        browser.opened.clear();
        ASSERT_TRUE(UI::Press(c.offered));
        Frames(20);
        ASSERT_EQ(browser.opened.size(), 1u);
        EXPECT_EQ(browser.opened[0].rfind(c.opens, 0), 0u) << browser.opened[0];
        EXPECT_FALSE(Shown("RatePrompt"));
    }
}

// The buttons are shared: choosing wheel colours refills the slots, and a click then changes the
// wheels and not the body.
TEST_F(Garage, WheelColoursUseTheSameSlots) {
    PlayerInfo::SetCurrentCar("sedan");
    Open();
    ASSERT_TRUE(UI::Press("BtnWheelColors"));
    Frames(1);
    const int wheelCount = int(Tuning()->wheelColors.size());
    // Needed before the next check, which uses the count as an index to reach the first unused
    // slot.
    ASSERT_LT(wheelCount, int(garage->buttons.size()));
    // Fewer colours than slots: the rest are hidden.
    EXPECT_FALSE(Slot(wheelCount)->button->node()->activeSelf());
    ASSERT_TRUE(UI::Press("Color1"));
    Frames(1);
    EXPECT_EQ(Tuning()->lastWheelColor, 1);
    // Searching from position 2 skips a one-digit body colour and its bar and finds the bar that
    // ends the plate. The wheel colour must follow there. In "2|AB|1|0.5|" both searches give 4.
    EXPECT_EQ(Stored("sedan").find("|1|"), Stored("sedan").find('|', 2));
}

TEST_F(Garage, TintIsShownAtOnceAndStoredWithThePlate) {
    PlayerInfo::SetCurrentCar("sedan");
    Open();
    UI::Find("ToneSlider")->GetComponent<Slider>()->SetValue(0.8f);
    EXPECT_FLOAT_EQ(Tuning()->ToneValue, 0.8f);
    // Moving the slider is only a preview; the applied tint stays at the default of 0.5 until
    // something is saved.
    EXPECT_FLOAT_EQ(Tuning()->lastToneValue, 0.5f);
    auto* field = UI::Find("NumberField")->GetComponent<InputField>();
    field->SetText("VORN 1");
    EXPECT_EQ(Tuning()->Number, "VORN 1");
    // Ends the edit by hand, as there is no keyboard here. This is the step that saves.
    field->onEndEdit.Invoke(field->text());
    // Position 1 puts the plate right after a one-digit body colour.
    EXPECT_EQ(Stored("sedan").find("|VORN 1|"), 1u);
    // Saving the plate takes the previewed tint along, unlike a previewed locked colour.
    EXPECT_NE(Stored("sedan").find("|0.8|"), std::string::npos);
}

// Back in the garage, the tint and plate controls show the stored look of the car shown and
// follow the carousel to each car's own.
TEST_F(Garage, ReopenedTheControlsShowEachShownCarsStoredLook) {
    PlayerInfo::SetCurrentCar("sedan");
    Open();
    const struct {
        const char* car;
        float tint;
        const char* plate;
    } looks[] = {{"sedan", 0.85f, "ANN-11"}, {"hatchback", 0.2f, "HB-2"}};
    for (const auto& l : looks) {
        ASSERT_EQ(PlayerInfo::CurrentCar().value_or(""), l.car);
        UI::Find("ToneSlider")->GetComponent<Slider>()->SetValue(l.tint);
        auto* field = UI::Find("NumberField")->GetComponent<InputField>();
        field->SetText(l.plate);
        field->onEndEdit.Invoke(field->text());
        garage->Next();
    }
    SceneManager::LoadScene(int(VornScene::MENU));
    ASSERT_TRUE(engine->RunUntil(
        [] { return SceneManager::ActiveSceneIndex() == int(VornScene::MENU); }, 300));
    PlayerInfo::SetCurrentCar("sedan");
    Open();
    auto shows = [&](const auto& l) {
        SCOPED_TRACE(l.car);
        ASSERT_EQ(PlayerInfo::CurrentCar().value_or(""), l.car);
        EXPECT_FLOAT_EQ(UI::Find("ToneSlider")->GetComponent<Slider>()->value(), l.tint);
        EXPECT_EQ(UI::Find("NumberField")->GetComponent<InputField>()->text(), l.plate);
    };
    shows(looks[0]);
    garage->Next();
    Frames(1);
    shows(looks[1]);
    garage->Previous();
    Frames(1);
    shows(looks[0]);
}

// Paints nothing and just remembers the car it was given, so the test can see the garage hand it
// over and take it back.
struct RecordingPainter : PaintHost {
    Node* target = nullptr;
    void SetTarget(Node* car) override { target = car; }
    Node* Target() const override { return target; }
};

TEST_F(Garage, PaintingSwapsCanvasesAndSurfacesAndBack) {
    PlayerInfo::SetCurrentCar("sedan");
    Open();
    RecordingPainter painter;
    garage->painter = &painter;
    Node* car = garage->currentCar.Get();
    // The argument includes inactive nodes. It is needed because one of the two kinds of surface
    // is hidden at any time.
    auto surfaces = car->GetComponentsInChildren<PaintObject>(true);
    ASSERT_GE(surfaces.size(), 2u);  // a painting surface and its display copy
    // While painting, the surfaces without ignorePainting are visible and the others hidden;
    // outside painting it is the other way round. One surface in the wrong state makes the answer
    // false.
    auto showsSurfaces = [&](bool painting) {
        for (PaintObject* p : surfaces)
            if (p->node()->activeSelf() != (painting ? !p->ignorePainting : p->ignorePainting))
                return false;
        return true;
    };
    EXPECT_TRUE(showsSurfaces(false));
    EXPECT_TRUE(Shown("GarageCanvas"));
    EXPECT_FALSE(Shown("PaintCanvas"));
    ASSERT_NE(UI::Find("PaintCamera"), nullptr);

    ASSERT_TRUE(UI::Press("BtnPaint"));
    Frames(1);
    EXPECT_TRUE(garage->IsPainting());
    EXPECT_FALSE(Shown("GarageCanvas"));
    EXPECT_TRUE(Shown("PaintCanvas"));
    EXPECT_TRUE(showsSurfaces(true));
    EXPECT_EQ(painter.target, car);

    // Called directly, as the recording painter has no finish button of its own.
    garage->OnFinishPainting();
    EXPECT_TRUE(Shown("GarageCanvas"));
    EXPECT_FALSE(Shown("PaintCanvas"));
    EXPECT_TRUE(showsSurfaces(false));
    // The garage must let go of the car when painting ends.
    EXPECT_EQ(painter.target, nullptr);
    // The painter lives on this test's stack and the garage outlives it, so the pointer is cleared
    // before the test returns.
    garage->painter = nullptr;
}

// Compares three formats over the same tick counts. The car text does not pad its hours, the
// second pads them to two digits, and the third turns hours into minutes.
TEST(GarageTexts, RemainingTimesPrintAsTheScreensShowThem) {
    struct Case {
        int64_t ticks;
        const char* car;
        const char* hms;
        const char* ms;
    };
    const int64_t s = DateTime::TicksPerSecond;
    // Negative time prints as zero, and 59.5 seconds are cut to 59, not rounded up. 100 hours and
    // 61 seconds show that hours do not wrap at a day: 100:01:01, or 100 * 60 + 1 = 6001 minutes
    // and 1 second.
    for (const Case& c :
         {Case{0, "Time to unlock\n0:00:00", "00:00:00", "00:00"},
          Case{-5 * s, "Time to unlock\n0:00:00", "00:00:00", "00:00"},
          Case{59 * s + s / 2, "Time to unlock\n0:00:59", "00:00:59", "00:59"},
          Case{(100 * 3600 + 61) * s, "Time to unlock\n100:01:01", "100:01:01", "6001:01"}}) {
        EXPECT_EQ(GarageController2::CarCountdownText(c.ticks), c.car);
        EXPECT_EQ(GarageController2::HoursMinutesSeconds(c.ticks), c.hms);
        EXPECT_EQ(GarageController2::MinutesSeconds(c.ticks), c.ms);
    }
}

}  // namespace
}  // namespace vorn
