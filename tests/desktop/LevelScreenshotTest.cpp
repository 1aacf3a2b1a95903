// The real game opened straight into the level under Xvfb (or the display), driven a little by an
// input script and asked for a picture: the chase camera must show the car and the town behind it,
// and the trace must show the car moving.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "DesktopTestKit.h"
#include "engine/render/Png.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using desktoptest::FindOnPath;
using desktoptest::RunProcess;

struct Mean {
    double r = 0, g = 0, b = 0;
    int n = 0;
    void Add(Color32 c) { r += c.r, g += c.g, b += c.b, ++n; }
    double Distance(const Mean& o) const {
        if (!n || !o.n) return 0;
        return std::abs(r / n - o.r / o.n) + std::abs(g / n - o.g / o.n) +
               std::abs(b / n - o.b / o.n);
    }
};

TEST(LevelScreenshot, TheChaseCameraShowsTheCarInTheTownAndTheCarMoves) {
    bool hasDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    std::string xvfb = hasDisplay ? std::string() : FindOnPath("xvfb-run");
    if (!hasDisplay && xvfb.empty() && !desktoptest::SharedWindow())
        GTEST_SKIP() << "No display, no xvfb-run and no offscreen video driver";

    fs::path dir = fs::temp_directory_path() / ("vorn-level-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path picture = dir / "level.png", logFile = dir / "vorn.log",
                   script = dir / "drive.txt";
    std::ofstream(script) << "0.2 click BtnDrive   # the steering choice\n0.3 key W down\n";
    std::vector<std::string> args;
    if (!xvfb.empty()) args = {xvfb, "-a", "-s", "-screen 0 1280x720x24"};
    for (std::string a :
         {std::string(VORN_EXECUTABLE), std::string("--data-dir"), (dir / "data").string(),
          std::string("--start-scene"), std::string("Level_1"), std::string("--input-script"),
          script.string(), std::string("--trace"), std::string("--screenshot"), picture.string(),
          std::string("--frames"), std::string("150")})
        args.push_back(a);
    const int code = RunProcess(args, logFile, std::chrono::seconds(280));
    std::ifstream logIn(logFile);
    const std::string log{std::istreambuf_iterator<char>(logIn), {}};
    if (log.find("No display available") != std::string::npos) GTEST_SKIP() << log;
    ASSERT_EQ(code, 0) << log;
    EXPECT_EQ(log.find("no active button"), std::string::npos) << log;

    // The trace: the car is there and picks up speed under full throttle.
    std::regex line(R"(trace t=(\d+\.\d) scene=Level_1 pos=\S+ speed=(\d+\.\d))");
    std::vector<double> speeds;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator();
         ++it)
        speeds.push_back(std::stod((*it)[2]));
    ASSERT_GE(speeds.size(), 2u) << log;
    EXPECT_GT(speeds.back(), speeds.front());
    EXPECT_GT(speeds.back(), 10.0);

    std::ifstream in(picture, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto decoded = Png::Decode(bytes);
    ASSERT_TRUE(decoded) << decoded.error;
    const PngImage& img = *decoded.image;
    ASSERT_EQ(img.width, 1280);
    ASSERT_EQ(img.height, 720);
    auto at = [&](int x, int y) {
        return img.pixels[size_t(img.height - 1 - y) * size_t(img.width) + size_t(x)];
    };
    auto region = [&](int x0, int y0, int x1, int y1) {
        Mean m;
        for (int y = y0; y < y1; y += 2)
            for (int x = x0; x < x1; x += 2) m.Add(at(x, y));
        return m;
    };
    // The chase camera sits behind and above the car: it fills the lower middle of the picture,
    // and stands out from the road and town beside it at the same height.
    const Mean car = region(590, 270, 690, 380);
    const Mean leftOfIt = region(250, 270, 350, 380), rightOfIt = region(930, 270, 1030, 380);
    EXPECT_GT(car.Distance(leftOfIt), 30.0);
    EXPECT_GT(car.Distance(rightOfIt), 30.0);
    // The town beyond it: the upper half of the picture is not one flat colour.
    double sum = 0, sumSq = 0;
    int n = 0;
    for (int y = 400; y < 720; y += 3)
        for (int x = 0; x < 1280; x += 3) {
            const Color32 c = at(x, y);
            const double l = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
            sum += l, sumSq += l * l, ++n;
        }
    const double mean = sum / n;
    EXPECT_GT(std::sqrt(std::max(sumSq / n - mean * mean, 0.0)), 10.0) << "no town in sight";
    if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
}  // namespace vorn
