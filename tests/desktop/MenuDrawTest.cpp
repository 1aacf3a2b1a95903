// The real menu drawn into the suite's window: a still menu rests, and dialogs hide what lies
// behind them.
#include "app/Game.h"
#include "core/VornScene.h"
#include "desktop/DesktopTestKit.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"

namespace vorn::desktoptest {
namespace {

// Loads the real menu scene through SceneManager for each test and judges it by the window's count
// of presented frames or by pixels under named interface nodes. SetUp registers the game's content
// before loading, then runs a few frames so the scene is active before a test looks up nodes.
// Resting is switched on by one test and belongs to the window, so TearDown switches it off before
// the base fixture finishes.
class MenuDraw : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked again
        // here.
        if (IsSkipped()) return;
        RegisterGameContent();
        SceneManager::LoadScene(int(VornScene::MENU));
        Frames(3);
        ASSERT_EQ(SceneManager::ActiveSceneIndex(), int(VornScene::MENU));
    }
    void TearDown() override {
        if (window) window->SetResting(false);
        DesktopFixture::TearDown();
    }
    Color32 PixelAt(const char* node) {
        const Vec2 c = RectTransform::ScreenRectOf(UI::Find(node)).center();
        return Pixel(int(c.x), int(c.y));
    }
};

TEST_F(MenuDraw, StillMenuIsNotRedrawnUntilSomethingChanges) {
    window->SetResting(true);
    Frames(2);  // the first resting frame draws: the window may have lost its picture
    const uint64_t drawn = window->presentedFrames();
    Frames(30);
    EXPECT_EQ(window->presentedFrames(), drawn) << "a still menu keeps its last picture";
    // Only a component's colour is set, with no call to the window, so the renderer has to notice
    // the change itself.
    UI::Find("BtnPlay")->GetComponent<Image>()->color = Color(0.2f, 0.8f, 0.3f, 1.f);
    Frames(1);
    EXPECT_EQ(window->presentedFrames(), drawn + 1) << "a change is drawn at once";
    EXPECT_GT(Pixel(int(RectTransform::ScreenRectOf(UI::Find("BtnPlay")).center().x) - 20,
                    int(RectTransform::ScreenRectOf(UI::Find("BtnPlay")).center().y))
                  .g,
              120);
    Frames(10);
    EXPECT_EQ(window->presentedFrames(), drawn + 1);
}

TEST_F(MenuDraw, OptionsPanelIsOpaqueOverTheLogo) {
    const Color32 logoBefore = PixelAt("Logo");
    UI::Press("BtnOptions");
    Frames(2);
    const Color32 withLogo = PixelAt("Logo");
    // Hiding the logo under the open panel gives the reference: an opaque panel looks the same
    // with or without it.
    UI::Find("Logo")->SetActive(false);
    Frames(2);
    const Color32 withoutLogo = PixelAt("Logo");
    EXPECT_NE(logoBefore, withLogo) << "the panel covers the logo's place";
    for (int ch = 0; ch < 3; ++ch) {
        const int a = (&withLogo.r)[ch], b = (&withoutLogo.r)[ch];
        EXPECT_LE(std::abs(a - b), 2) << "what lies behind the panel shows through it";
    }
}

}  // namespace
}  // namespace vorn::desktoptest
