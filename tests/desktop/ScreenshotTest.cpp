// Screenshots: the headless run writes nothing; the desktop run writes the frame as shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "DesktopTestKit.h"
#include "engine/Screenshot.h"
#include "engine/render/Png.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// The process id in the folder name keeps test processes running side by side apart, and clearing
// the folder first removes whatever an earlier run with the same id left. Each caller deletes its
// folder at the end.
fs::path TempDir(const char* name) {
    fs::path d = fs::temp_directory_path() /
                 (std::string("vorn-shot-") + name + "-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// A file that cannot be opened gives an empty vector rather than an error. Binary mode keeps the
// bytes as they are on disk.
std::vector<uint8_t> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : key(name) {
        // The old value is copied before setenv runs, because the pointer from getenv may not
        // survive the change. A variable that was not set leaves previous empty, and the
        // destructor then unsets it instead of leaving an empty value behind.
        if (const char* old = std::getenv(name)) previous = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (previous)
            ::setenv(key.c_str(), previous->c_str(), 1);
        else
            ::unsetenv(key.c_str());
    }

private:
    std::string key;
    std::optional<std::string> previous;
};

TEST(ScreenshotHeadlessTest, CaptureWritesNothingAndFails) {
    LogCapture log;
    Engine engine;  // headless
    engine.Frame();
    fs::path dir = TempDir("headless");
    EXPECT_FALSE(Screenshot::Capture(dir / "menu.png"));
    EXPECT_FALSE(fs::exists(dir / "menu.png"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "nothing is drawn"));
    fs::remove_all(dir);
}

TEST(ScreenshotFolderTest, PicturesFolderFollowsTheUsersDirectorySettings) {
    fs::path home = TempDir("home");
    fs::create_directories(home / ".config");
    fs::create_directories(home / "Bilder");
    // All three variables point into the temporary home, so the settings of whoever runs the test
    // cannot affect the result. They are restored when the test returns, even after a failed
    // check.
    ScopedEnv h("HOME", home.string());
    ScopedEnv x("XDG_CONFIG_HOME", (home / ".config").string());
    ScopedEnv d("XDG_DATA_HOME", (home / "data").string());
    {
        // The inner block closes the stream, which flushes the file before PicturesFolder reads
        // it.
        std::ofstream f(home / ".config" / "user-dirs.dirs");
        f << "# written by "
             "xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/"
             "Bilder\"\n";
    }
    // The comment line and the desktop entry have to be passed over, and $HOME has to be replaced
    // by the value set above.
    EXPECT_EQ(Screenshot::PicturesFolder(), home / "Bilder");
    // A folder that does not exist, or pictures set to the home folder itself (the way the
    // settings say "none"), fall back to the game's data folder.
    {
        std::ofstream f(home / ".config" / "user-dirs.dirs");
        f << "XDG_PICTURES_DIR=\"$HOME/\"\n";
    }
    EXPECT_EQ(Screenshot::PicturesFolder(), Prefs::DefaultDirectory());
    {
        std::ofstream f(home / ".config" / "user-dirs.dirs");
        f << "XDG_PICTURES_DIR=\"$HOME/Missing\"\n";
    }
    EXPECT_EQ(Screenshot::PicturesFolder(), Prefs::DefaultDirectory());
    // With no settings file at all the fallback is the same.
    fs::remove(home / ".config" / "user-dirs.dirs");
    EXPECT_EQ(Screenshot::PicturesFolder(), Prefs::DefaultDirectory());
    fs::remove_all(home);
}

TEST(ScreenshotFolderTest, NewFileNamesNeverOverwrite) {
    fs::path dir = TempDir("names");
    fs::path first = Screenshot::NewFileName(dir);
    EXPECT_EQ(first.extension(), ".png");
    EXPECT_TRUE(first.filename().string().starts_with("vorn-"));
    // The temporary stream closes at the end of this statement, so the first name is taken on disk
    // before the second one is asked for.
    std::ofstream(first) << "taken";
    fs::path second = Screenshot::NewFileName(dir);
    EXPECT_NE(first, second);
    EXPECT_FALSE(fs::exists(second));
    fs::remove_all(dir);
}

TEST(ScreenshotFolderTest, WriteFailureLeavesNoFile) {
    fs::path dir = TempDir("blocked");
    std::ofstream(dir / "file") << "x";
    Screenshot::Pixels px;
    px.width = 2;
    px.height = 2;
    // 2 x 2 pixels of 4 bytes make 16 bytes, so the picture itself is valid and only the path can
    // make the write fail.
    px.rgba.assign(16, 255);
    LogCapture log;
    // A path below a plain file cannot be made.
    EXPECT_FALSE(Screenshot::WritePng(dir / "file" / "shot.png", px));
    EXPECT_FALSE(fs::exists(dir / "file" / "shot.png.part"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "could not be written"));
    fs::remove_all(dir);
}

using ScreenshotDesktopTest = desktoptest::DesktopFixture;

TEST_F(ScreenshotDesktopTest, CaptureSavesTheFrameTopRowFirst) {
    MakeCamera(Color(0.f, 0.f, 1.f));
    Node* canvas = Node::Create("Canvas");
    canvas->AddComponent<RectTransform>()->Stretch();
    canvas->AddComponent<Canvas>()->scaleMode = CanvasScaleMode::ConstantPixelSize;
    Node* top = Node::Create("TopHalf", canvas);
    // Interface anchors count upwards, so y from 0.5 to 1 is the upper half: red above, the
    // camera's blue below.
    top->AddComponent<RectTransform>()->Fill(Vec2(0.f, 0.5f), Vec2(1.f, 1.f));
    top->AddComponent<Image>()->color = Color(1.f, 0.f, 0.f, 1.f);
    Frames();
    fs::path dir = TempDir("desktop");
    // The folder "sub" does not exist yet, so Capture has to create it.
    fs::path file = dir / "sub" / "frame.png";
    ASSERT_TRUE(Screenshot::Capture(file));
    auto decoded = Png::Decode(ReadAll(file));
    ASSERT_TRUE(decoded) << decoded.error;
    const PngImage& img = *decoded.image;
    EXPECT_EQ(img.width, desktoptest::kWidth);
    EXPECT_EQ(img.height, desktoptest::kHeight);
    Color32 topLeft = img.pixels[0];
    // The index (height - 1) * width is the first pixel of the last row. A picture stored bottom
    // row first would swap the two samples and fail the colour checks.
    Color32 bottomLeft = img.pixels[size_t(img.height - 1) * size_t(img.width)];
    EXPECT_GT(topLeft.r, 240);
    EXPECT_LT(topLeft.b, 10);
    EXPECT_GT(bottomLeft.b, 240);
    EXPECT_EQ(topLeft.a, 255);
    EXPECT_FALSE(fs::exists(dir / "sub" / "frame.png.part"));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vorn
