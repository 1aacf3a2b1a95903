// The screenshot key in a window: a press the game's input sees saves the frame, whether it came
// from the keyboard or from an input script.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "DesktopTestKit.h"

namespace vorn::desktoptest {
namespace {

namespace fs = std::filesystem;

class ScreenshotKey : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        if (IsSkipped()) return;
        root = fs::temp_directory_path() /
               ("vorn-shot-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "config");
        fs::create_directories(root / "pictures");
        std::ofstream(root / "config" / "user-dirs.dirs")
            << "XDG_PICTURES_DIR=\"" << (root / "pictures").string() << "\"\n";
        const char* old = std::getenv("XDG_CONFIG_HOME");
        if (old) oldConfig = old;
        hadConfig = old != nullptr;
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        MakeCamera(Color(0.2f, 0.4f, 0.6f, 1.f));
    }
    void TearDown() override {
        if (!root.empty()) {
            if (hadConfig)
                setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
            else
                unsetenv("XDG_CONFIG_HOME");
            fs::remove_all(root);
        }
        DesktopFixture::TearDown();
    }
    int Pictures() const {
        int n = 0;
        for (const auto& e : fs::directory_iterator(root / "pictures"))
            n += e.path().extension() == ".png" && fs::file_size(e.path()) > 0;
        return n;
    }

    fs::path root;
    std::string oldConfig;
    bool hadConfig = false;
};

TEST_F(ScreenshotKey, InjectedPressSavesOnePictureAndHoldingDoesNotRepeat) {
    Frames(2);
    ASSERT_EQ(Pictures(), 0);
    Input::InjectKey(KeyCode::F12, true);  // what `T key F12 down` does
    Frames(3);
    EXPECT_EQ(Pictures(), 1) << log->Joined();
    EXPECT_TRUE(log->Contains("Screenshot saved to " + (root / "pictures").string()));
    Input::InjectKey(KeyCode::F12, false);
    Frames(1);
    EXPECT_EQ(Pictures(), 1);
}

TEST_F(ScreenshotKey, OtherKeysSaveNothing) {
    for (KeyCode k : {KeyCode::F11, KeyCode::P, KeyCode::Escape}) {
        Input::InjectKey(k, true);
        Frames(1);
        Input::InjectKey(k, false);
        Frames(1);
    }
    EXPECT_EQ(Pictures(), 0);
}

}  // namespace
}  // namespace vorn::desktoptest
