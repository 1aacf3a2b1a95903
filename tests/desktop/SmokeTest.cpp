// The real game, started as a player would (under Xvfb when there is no display, else on the
// display or SDL's offscreen driver), asked for a picture of frame 120: the menu must be on it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "DesktopTestKit.h"
#include "app/Game.h"
#include "core/VornScene.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/render/Png.h"
#include "engine/ui/Button.h"
#include "engine/ui/UI.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using desktoptest::FindOnPath;
using desktoptest::RunProcess;

// A log that was never written reads as an empty string.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Sums the channels of the added pixels and divides only when compared. The distance adds up the
// differences of the three channel means, so averages of (200, 200, 200) and (190, 195, 200) are
// 10 + 5 + 0 = 15 apart. If either side has no pixels the result is 0, which avoids dividing by
// zero and fails the caller's contrast check.
struct Mean {
    double r = 0, g = 0, b = 0;
    int n = 0;
    void Add(Color32 c) {
        r += c.r, g += c.g, b += c.b;
        ++n;
    }
    double Distance(const Mean& o) const {
        if (!n || !o.n) return 0;
        return std::abs(r / n - o.r / o.n) + std::abs(g / n - o.g / o.n) +
               std::abs(b / n - o.b / o.n);
    }
};

// Where the menu's buttons are, from the same scene built headless at the window's size.
std::vector<std::pair<std::string, UiRect>> MenuButtons() {
    Prefs::OpenInMemory();
    RegisterGameContent();
    Engine engine;
    // The size is set before the scene loads, and equals that of the picture, so the rectangles
    // can be used directly as pixel positions.
    Screen::SetSize(1280, 720);
    SceneManager::LoadScene(int(VornScene::MENU));
    for (int i = 0; i < 10; ++i) engine.Frame(1.0 / 60.0);
    std::vector<std::pair<std::string, UiRect>> out;
    // Buttons that cannot be reached are left out, as they need not be visible in the picture.
    // Names and rectangles are copied, so they outlive this function's engine.
    for (Button* b : Node::FindObjectsOfType<Button>())
        if (UI::IsReachable(b->node()))
            out.emplace_back(b->node()->name, RectTransform::ScreenRectOf(b->node()));
    return out;
}

TEST(SmokeTest, GameShowsTheMenuOnFrame120) {
    // Without any way to open a window there is nothing to look at.
    bool hasDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    // Stays empty when a display exists, and the game is then started directly instead of through
    // xvfb-run.
    std::string xvfb = hasDisplay ? std::string() : FindOnPath("xvfb-run");
    if (!hasDisplay && xvfb.empty() && !desktoptest::SharedWindow())
        GTEST_SKIP() << "No display, no xvfb-run and no offscreen video driver";

    fs::path dir = fs::temp_directory_path() / ("vorn-smoke-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path picture = dir / "menu.png";
    fs::path logFile = dir / "vorn.log";
    std::vector<std::string> args;
    // The option -a picks a free display number, so parallel runs do not collide, and -s passes on
    // the size and colour depth of the virtual screen.
    if (!xvfb.empty()) args = {xvfb, "-a", "-s", "-screen 0 1280x720x24"};
    for (std::string a : {std::string(VORN_EXECUTABLE), std::string("--data-dir"),
                          (dir / "data").string(), std::string("--screenshot"), picture.string(),
                          std::string("--frames"), std::string("120")})
        args.push_back(a);
    int code = RunProcess(args, logFile, std::chrono::seconds(240));
    std::string log = ReadText(logFile);
    // Looked at before the exit code, because a machine that cannot open a window should skip the
    // test, not fail it.
    if (log.find("No display available") != std::string::npos)
        GTEST_SKIP() << "The game could not open a window here:\n" << log;
    ASSERT_EQ(code, 0) << log;
    ASSERT_TRUE(fs::exists(picture)) << log;

    std::ifstream in(picture, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto decoded = Png::Decode(bytes);
    ASSERT_TRUE(decoded) << decoded.error;
    const PngImage& img = *decoded.image;
    ASSERT_EQ(img.width, 1280);
    ASSERT_EQ(img.height, 720);
    // Pixels are top row first; interface rectangles count from the bottom.
    auto at = [&](int x, int y) {
        // For y = 0 this reads row 719, the bottom one. There is no range check, so callers must
        // keep x and y inside the picture.
        return img.pixels[size_t(img.height - 1 - y) * size_t(img.width) + size_t(x)];
    };

    // Not a blank or flat frame.
    double sum = 0, sumSq = 0;
    int n = 0;
    // Every fourth pixel both ways gives 320 x 180 = 57600 samples, enough to judge the spread of
    // brightness.
    for (int y = 0; y < img.height; y += 4)
        for (int x = 0; x < img.width; x += 4) {
            Color32 c = at(x, y);
            double l = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
            sum += l, sumSq += l * l, ++n;
        }
    // The variance is the mean of the squares minus the square of the mean. On a flat picture
    // rounding can push it just below zero, and the max keeps the square root from giving NaN.
    double mean = sum / n, deviation = std::sqrt(std::max(sumSq / n - mean * mean, 0.0));
    EXPECT_GT(deviation, 12.0) << "the picture is nearly uniform";

    // Each button the player can press stands out from what surrounds it.
    auto buttons = MenuButtons();
    ASSERT_GE(buttons.size(), 3u);
    bool sawPlay = false;
    for (auto& [name, r] : buttons) {
        sawPlay |= name == "BtnPlay";
        Mean inside, around;
        Vec2 size = r.size();
        // Cuts 30% off each side and samples the middle 40%: a button from x = 100 to 300 is read
        // from 160 up to 240. This keeps its edges out of the average.
        for (int y = int(r.min.y + size.y * 0.3f); y < int(r.max.y - size.y * 0.3f); ++y)
            for (int x = int(r.min.x + size.x * 0.3f); x < int(r.max.x - size.x * 0.3f); ++x)
                if (x >= 0 && y >= 0 && x < 1280 && y < 720) inside.Add(at(x, y));
        for (int y = int(r.min.y) - 14; y < int(r.max.y) + 14; ++y)
            for (int x = int(r.min.x) - 14; x < int(r.max.x) + 14; ++x) {
                // The scan reaches 14 pixels beyond the button, but only pixels more than 6 away
                // from it count. The band between is skipped so that a soft edge does not blur the
                // comparison.
                bool ring =
                    x < r.min.x - 6 || x > r.max.x + 6 || y < r.min.y - 6 || y > r.max.y + 6;
                if (ring && x >= 0 && y >= 0 && x < 1280 && y < 720) around.Add(at(x, y));
            }
        EXPECT_GT(inside.Distance(around), 20.0)
            << name << " does not stand out from the background";
    }
    EXPECT_TRUE(sawPlay) << "the menu's play button is not on screen";
    // After a failure the picture and the log stay on disk for inspection.
    if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
}  // namespace vorn
