// The real menu scene, headless, driven by keys and the pointer: focus, the back key's order,
// the options' settings and the music that plays across scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "app/Game.h"
#include "app/cars/CarTemplates.h"
#include "content/art/Music.h"
#include "core/AudioVolume.h"
#include "core/BackButton.h"
#include "core/Constants.h"
#include "core/ContentSettings.h"
#include "core/ExtendedPrefs.h"
#include "core/PlayerInfo.h"
#include "core/SceneLoader.h"
#include "core/SceneTransaction.h"
#include "core/StaticSoundManager.h"
#include "core/ToggleShadows.h"
#include "core/VornScene.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FocusRing.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UI.h"
#include "garage/GarageController2.h"
#include "platform/browser/Browser.h"
#include "support/GameFixture.h"
#include "ui/PressPulse.h"

namespace vorn {
namespace {

class MenuScreens : public testing::GameScenesFixture {
protected:
    void SetUp() override {
        GameScenesFixture::SetUp();
        SceneManager::LoadScene(int(VornScene::MENU));
        ASSERT_TRUE(engine->RunUntil(
            [] { return SceneManager::ActiveSceneIndex() == int(VornScene::MENU); }, 300));
        Frames(2);
    }
    void TearDown() override {
        if (StaticSoundManager::Instance()) Node::Destroy(StaticSoundManager::Instance()->node());
        Frames(1);
        AudioMixer::SetBusVolume(AudioBus::Effects, 1.f);
        AudioMixer::SetBusVolume(AudioBus::Music, 1.f);
        EngineFixture::TearDown();
    }
    void Press(KeyCode key) {
        Input::InjectKey(key, true);
        Frames(1);
        Input::InjectKey(key, false);
        Frames(1);
    }
    static bool Shown(const char* name) {
        Node* n = UI::Find(name);
        return n && n->activeInHierarchy();
    }
};

// One key press must do one thing: close the options, then open the confirmation, then close it.
// Both keys run through the same three steps.
TEST_F(MenuScreens, BackKeyClosesWhatIsOpenFirstAndOnlyThenAsksToQuit) {
    UI::Click(UI::Find("BtnOptions"));
    Frames(2);
    ASSERT_TRUE(Shown("OptionsPanel"));
    for (KeyCode key : {KeyCode::Escape, KeyCode::PadB}) {
        SCOPED_TRACE(Input::KeyName(key));
        // On the first turn the panel is already open from the click above, so this also shows
        // that the button opens it and does not toggle it. On the second turn it opens from the
        // bare menu.
        UI::Press("BtnOptions");
        Frames(1);
        ASSERT_TRUE(Shown("OptionsPanel"));
        Press(key);
        EXPECT_FALSE(Shown("OptionsPanel"));
        EXPECT_FALSE(Shown("ExitPanel"));
        Press(key);  // the bare menu: the exit confirmation, not a quit
        EXPECT_TRUE(Shown("ExitPanel"));
        EXPECT_FALSE(engine->QuitRequested());
        Press(key);  // closes the confirmation again
        EXPECT_FALSE(Shown("ExitPanel"));
        EXPECT_FALSE(engine->QuitRequested());
    }
}

// Focus exists before it is drawn: the ring waits for the first navigation key, while Return
// already works on the button that focus starts on.
TEST_F(MenuScreens, FirstReturnPressesTheFocusedButtonAndTheRingShowsWhereFocusIs) {
    auto* ring = Node::FindObjectOfType<FocusRing>();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->target(), nullptr);  // no ring before the player navigates
    Press(KeyCode::Down);
    Node* focused = EventSystem::current()->currentSelectedGameObject();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(ring->target(), focused);
    Node* ringNode = UI::Find("FocusRing");
    ASSERT_NE(ringNode, nullptr);
    // The ring is compared in screen space, since its parent and the button's may differ. One side
    // and the top are enough to show that it reaches beyond the button and does not lie under it.
    const UiRect around = RectTransform::ScreenRectOf(ringNode);
    const UiRect button = RectTransform::ScreenRectOf(focused);
    EXPECT_LT(around.min.x, button.min.x);
    EXPECT_GT(around.max.y, button.max.y);

    // A fresh menu: the very first Return presses the button focus starts on (Play).
    SceneManager::LoadScene(int(VornScene::MENU));
    Frames(3);
    Press(KeyCode::Return);
    // Play passes through the preloader scene first, hence the longer allowance of 600 frames.
    EXPECT_TRUE(engine->RunUntil(
        [] { return SceneManager::ActiveSceneIndex() == int(VornScene::SELECT_LEVEL); }, 600));
}

// Each control must act at once and also store its value, so both the live state and the stored
// preference are checked.
TEST_F(MenuScreens, OptionsSettingsApplyAndAreKept) {
    UI::Press("BtnOptions");
    Frames(2);
    auto* sound = UI::Find("SoundVolume")->GetComponent<Slider>();
    auto* music = UI::Find("MusicVolume")->GetComponent<Slider>();
    // SetValue notifies the slider's listeners as a drag would, and this is what carries the value
    // to the audio bus.
    sound->SetValue(0.25f);
    music->SetValue(0.5f);
    EXPECT_FLOAT_EQ(AudioMixer::BusVolume(AudioBus::Effects), 0.25f);
    EXPECT_FLOAT_EQ(AudioMixer::BusVolume(AudioBus::Music), 0.5f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(Constants::SOUND_VOLUME_PREF), 0.25f);

    // Shadows: on when nothing is stored; switching off clears every light's shadows.
    auto* shadows = UI::Find("ShadowsToggle")->GetComponent<Toggle>();
    EXPECT_TRUE(shadows->isOn);
    // This light is made after the menu has loaded, so it is reached only because the toggle looks
    // for the lights at the moment it is switched.
    Node* sun = Node::Create("Sun");
    auto* light = sun->AddComponent<Light>();
    light->shadows = LightShadows::Soft;
    shadows->SetIsOn(false);
    EXPECT_EQ(light->shadows, LightShadows::None);
    // The fallback is true, so a result of false can come only from a stored value. The full
    // screen check below uses false for the same reason.
    EXPECT_FALSE(ExtendedPrefs::GetBool(Constants::SHADOWS_PREF, true));

    // Full screen follows the switch (headless it is only remembered).
    UI::Find("FullscreenToggle")->GetComponent<Toggle>()->SetIsOn(true);
    EXPECT_TRUE(Screen::fullScreen());
    EXPECT_TRUE(ExtendedPrefs::GetBool(Constants::FULLSCREEN_PREF, false));
    // The screen state is global, so it is put back for the tests that follow.
    Screen::SetFullScreen(false);
}

// The controls list in the options is taller than its window: it drifts from end to end.
TEST_F(MenuScreens, TheControlsListDriftsBetweenItsEnds) {
    UI::Press("BtnOptions");
    Frames(1);
    Node* list = UI::Find("ControlsList");
    ASSERT_NE(list, nullptr);
    auto* view = list->GetComponent<ScrollRect>();
    ASSERT_NE(view, nullptr);
    float lo = 2.f, hi = -2.f;
    for (int i = 0; i < 160; ++i) {
        Seconds(0.25);
        lo = std::min(lo, view->verticalNormalizedPosition());
        hi = std::max(hi, view->verticalNormalizedPosition());
    }
    EXPECT_LT(lo, 0.05f);
    EXPECT_GT(hi, 0.95f);
    EXPECT_GT(lo, -0.1f) << "ran past the list's end";
    EXPECT_LT(hi, 1.1f) << "ran past the list's end";
}

TEST_F(MenuScreens, StoredVolumesOutOfRangeFallBackSafely) {
    struct Case {
        float stored;
        float expected;
    } cases[] = {{0.3f, 0.3f}, {-2.f, 0.f}, {7.f, 1.f}, {std::nanf(""), 1.f}};
    for (const Case& c : cases) {
        Prefs::SetFloat(Constants::SOUND_VOLUME_PREF, c.stored);
        AudioVolume::ApplyStored();
        EXPECT_FLOAT_EQ(AudioMixer::BusVolume(AudioBus::Effects), c.expected) << c.stored;
    }
}

// The player is one object kept across scenes, and it moves on by itself whenever its source is
// found silent.
TEST_F(MenuScreens, MusicPlaysOnAcrossScenesAndMovesToTheNextTrackWhenStopped) {
    StaticSoundManager* music = StaticSoundManager::Instance();
    ASSERT_NE(music, nullptr);
    ASSERT_NE(music->Audio, nullptr);
    EXPECT_TRUE(music->Audio->isPlaying());
    EXPECT_EQ(music->Audio->bus, AudioBus::Music);
    const auto loops = Music::Loops();
    ASSERT_EQ(loops.size(), 3u);
    // The looping source repeats its track; each stop moves on: 0, 1, 2, 0.
    for (int expected : {0, 1, 2, 0}) {
        EXPECT_EQ(music->currentSoundIndex, expected);
        EXPECT_EQ(music->Audio->clip, loops[size_t(expected)]);
        // Stopping the source stands in for the end of a track; the player notices it within the
        // next frame and starts the following one. After index 2 it wraps to 0.
        music->Stop();
        Frames(1);
    }
    // Another scene brings its own player; the first one plays on and the new one goes away.
    SceneManager::LoadScene(int(VornScene::MENU));
    Frames(5);
    // The same object has to remain, not merely a player of the same kind, because a replacement
    // would start the music over. The count below shows that the new scene's own player has gone.
    EXPECT_EQ(StaticSoundManager::Instance(), music);
    EXPECT_EQ(Node::FindObjectsOfType<StaticSoundManager>().size(), 1u);
}

// The scale is the smaller of width / 1280 and height / 720. At 1280 by 300 that is 300 / 720,
// which makes the canvas 3072 by 720 units; at 720 by 1280 it is 0.5625, which makes it 1280 by
// about 2276.
TEST_F(MenuScreens, ExpandingCanvasKeepsTheWholeLayoutOnScreenAtAnyShape) {
    struct Case {
        int w, h;
        float scale;
    } cases[] = {{1280, 720, 1.f},
                 {1280, 300, 300.f / 720.f},
                 {720, 1280, 720.f / 1280.f},
                 {2560, 1440, 2.f}};
    Node* n = Node::Create("C");
    auto* canvas = n->AddComponent<Canvas>();
    canvas->scaleMode = CanvasScaleMode::Expand;
    for (const Case& c : cases) {
        Screen::SetSize(c.w, c.h);
        EXPECT_FLOAT_EQ(canvas->ScaleFactor(), c.scale) << c.w << "x" << c.h;
        const Vec2 size = canvas->CanvasSize();
        // Neither side may fall below the design size, or part of the layout would leave the
        // screen. The 0.1 allows for rounding in the division.
        EXPECT_GE(size.x, 1279.9f);
        EXPECT_GE(size.y, 719.9f);
    }
    Screen::SetSize(1280, 720);
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

class OtherScreens : public testing::GameScenesFixture {
protected:
    void TearDown() override {
        if (StaticSoundManager::Instance()) Node::Destroy(StaticSoundManager::Instance()->node());
        Frames(1);
        EngineFixture::TearDown();
    }
    bool Reach(VornScene scene, int frames = 600) {
        return engine->RunUntil([&] { return SceneManager::ActiveSceneIndex() == int(scene); },
                                frames);
    }
};

TEST_F(OtherScreens, SplashGoesOnAtAKeyAndFadesOut) {
    SceneManager::LoadScene(int(VornScene::INIT));
    // A third of a second: the splash is still held, and the logo has become visible enough for
    // its fade to be measured.
    Frames(20);
    ASSERT_EQ(SceneManager::ActiveSceneIndex(), int(VornScene::INIT));
    auto* logo = UI::Find("Logo")->GetComponent<Image>();
    Input::InjectKey(KeyCode::Space, true);
    Frames(1);
    Input::InjectKey(KeyCode::Space, false);
    const float before = logo->color.a;
    Frames(6);  // a tenth of a second into the fade: on the way out, not gone at once
    EXPECT_LT(logo->color.a, before);
    EXPECT_GT(logo->color.a, 0.05f);
    // Some 27 frames, or 0.45 s, have run so far. The time check after this is what proves the
    // skip, since 120 frames alone would also let the full hold run out.
    EXPECT_TRUE(Reach(VornScene::MENU, 120));  // long before the 1.5 s hold would have ended
    EXPECT_LT(Time::time, 1.5);
}

TEST_F(OtherScreens, TheLoadingScreenShowsOneOfTheGamesPictures) {
    SceneLoader::LoadScene(VornScene::GARAGE);
    ASSERT_TRUE(engine->RunUntil([] { return UI::Find("Picture") != nullptr; }, 60));
    auto* picture = UI::Find("Picture")->GetComponent<Image>();
    ASSERT_TRUE(picture && picture->sprite);
    const std::set<std::string> pictures{"Car", "FreeRide", "Fuel", "Trophy", "Flag"};
    EXPECT_TRUE(pictures.count(picture->sprite->name)) << picture->sprite->name;
    EXPECT_TRUE(Reach(VornScene::GARAGE));
}

// A locked card must not look dead: it answers with a pulse on its lock but starts no level.
TEST_F(OtherScreens, LockedCardAnswersAPressAndASingleCardIsCentred) {
    SceneManager::LoadScene(int(VornScene::SELECT_LEVEL));
    ASSERT_TRUE(Reach(VornScene::SELECT_LEVEL));
    Frames(2);
    Node* night = UI::Find("Town_Night");
    ASSERT_NE(night, nullptr);
    auto* pulse = night->Find("Lock")->GetComponent<PressPulse>();
    ASSERT_NE(pulse, nullptr);
    // Click follows the pointer's path to the card, so the press arrives although the locked
    // button itself does not act on it.
    ASSERT_TRUE(UI::Click(night));
    Frames(2);
    EXPECT_TRUE(pulse->pulsing());
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), int(VornScene::SELECT_LEVEL));

    // This game type hides the night card. The frames after it let the row lay itself out again,
    // so the day card left alone moves to the middle, within 2 pixels of 640.
    ASSERT_TRUE(UI::Click(UI::Find("MULTIPLAYER_FREE_RIDE")));
    Frames(3);
    EXPECT_FALSE(night->activeInHierarchy());
    const float dayCentre = RectTransform::ScreenRectOf(UI::Find("Town_Day")).center().x;
    EXPECT_NEAR(dayCentre, Screen::width() / 2.f, 2.f);
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// Cars differ in size, so the camera has to suit each one. The header takes the top 140 pixels,
// and screen y grows upward, so at a height of 720 a car must stay below 580.
TEST_F(OtherScreens, GarageFramesEveryCarBelowItsHeader) {
    ContentSettings* catalogue = ContentSettings::Instance();
    ASSERT_TRUE(catalogue && !catalogue->cars.empty());
    for (const auto& car : catalogue->cars) {
        SCOPED_TRACE(car->id);
        PlayerInfo::SetCurrentCar(car->id);
        SceneManager::LoadScene(int(VornScene::GARAGE));
        ASSERT_TRUE(Reach(VornScene::GARAGE));
        Frames(2);
        auto* showcase = Node::FindObjectOfType<GarageController2>();
        ASSERT_TRUE(showcase && showcase->currentCar);
        Camera* cam = Camera::main();
        ASSERT_NE(cam, nullptr);
        // Every corner of every mesh of the car lies on screen and below the header's band.
        const float headerBottom = float(Screen::height()) - 140.f;
        for (MeshRenderer* r :
             showcase->currentCar.Get()->GetComponentsInChildren<MeshRenderer>()) {
            // A renderer without a mesh has no bounds to check.
            if (!r->mesh) continue;
            const Bounds& b = r->mesh->bounds();
            const Mat4 m = r->node()->localToWorld();
            for (int i = 0; i < 8; ++i) {
                // Each bit of i picks the low or high end of one axis, so 0 to 7 covers the eight
                // corners. For i = 5, bits 0 and 2 are set: max x, min y, max z.
                const Vec3 c((i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y,
                             (i & 4) ? b.max.z : b.min.z);
                // The bounds are in the mesh's own space, so the corner goes to world space first.
                // The 1 in the fourth component makes the node's position count.
                const Vec3 p = cam->WorldToScreenPoint(Vec3(m * Vec4(c, 1.f)));
                EXPECT_GT(p.x, 0.f);
                EXPECT_LT(p.x, float(Screen::width()));
                EXPECT_GT(p.y, 0.f);
                EXPECT_LT(p.y, headerBottom) << r->node()->name;
            }
        }
    }
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

TEST_F(MenuScreens, ALinkThatCannotOpenSaysSoOnScreenForAWhile) {
    Browser::SetOpener([](const std::string&) { return false; });
    struct Restore {
        // The destructor also runs when an ASSERT leaves the test early, so the failing opener
        // cannot stay in place for later tests.
        ~Restore() { Browser::SetOpener({}); }
    } restore;
    EXPECT_FALSE(Shown("LinkFailedNotice"));
    ASSERT_TRUE(UI::Press("BtnRate"));
    Frames(1);
    EXPECT_TRUE(Shown("LinkFailedNotice"));
    // Long enough for the notice to have taken itself away without any input.
    Seconds(3.5);
    EXPECT_FALSE(Shown("LinkFailedNotice"));
}

// Both the dialog and the menu listen for the back key, and a single press may reach only one of
// them, the dialog first.
TEST_F(MenuScreens, BackKeyAnswersAnOpenDialogBeforeTheMenu) {
    // A dialog of another canvas (the store notice is one) with its dismissing button.
    Node* dialog = Node::Create("SomeDialog");
    int dismissed = 0;
    Node* okNode = Node::Create("Ok", dialog);
    auto* ok = okNode->AddComponent<Button>();
    ok->onClick.AddListener([&] {
        ++dismissed;
        // Hiding the dialog also takes its BackButton out of play, which leaves the next press to
        // the menu.
        dialog->SetActive(false);
    });
    dialog->AddComponent<BackButton>()->button = Handle<Button>(ok);
    Frames(1);
    Press(KeyCode::Escape);
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(Shown("ExitPanel"));
    Press(KeyCode::Escape);  // the dialog is gone: now the menu asks to quit
    // Still 1: the hidden dialog did not take the second press.
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(Shown("ExitPanel"));
}

}  // namespace
}  // namespace vorn
