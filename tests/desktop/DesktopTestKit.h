#pragma once
// A hidden window shared by the drawing tests of this binary (opening one per test would cost
// a GL context each), and small scene builders. Each test still gets its own engine.
#include <gtest/gtest.h>

#include <memory>

#include "content/art/MeshBuilder.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/desktop/DesktopBackend.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace vorn::desktoptest {

constexpr int kWidth = 320;
constexpr int kHeight = 180;

// The suite's window, opened on first use; null when no display can be opened.
DesktopBackend* SharedWindow();

// Lets a test's engine draw through the shared window without owning it.
class ForwardingBackend : public Backend {
public:
    explicit ForwardingBackend(DesktopBackend& target) : b(target) {}
    double Now() override { return b.Now(); }
    void BeginFrame() override { b.BeginFrame(); }
    void Render() override { b.Render(); }
    void RenderInterface() override { b.RenderInterface(); }
    void EndFrame() override { b.EndFrame(); }
    bool WantsQuit() override { return b.WantsQuit(); }
    bool IsHeadless() const override { return false; }

private:
    DesktopBackend& b;
};

class DesktopFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void Frames(int n = 1);
    // The last frame's pixel, x from the left and y from the bottom.
    Color32 Pixel(int x, int y);
    Color32 Center() { return Pixel(kWidth / 2, kHeight / 2); }

    // A camera at the origin looking along +z, clearing to `clear`.
    Camera* MakeCamera(Color clear = Color::Black());
    // A box with one material.
    MeshRenderer* MakeBox(const char* name, Vec3 center, Vec3 size, MaterialPtr material);
    // A flat square facing -z (towards a camera at the origin), centred at `center`.
    MeshRenderer* MakeCard(const char* name, Vec3 center, float size, MaterialPtr material);

    DesktopBackend* window = nullptr;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<LogCapture> log;

private:
    std::vector<uint8_t> frame;
    int frameW = 0, frameH = 0;
    bool frameRead = false;
};

// Colour distance, 0..255 per channel summed.
inline int Distance(Color32 a, Color32 b) {
    return std::abs(int(a.r) - int(b.r)) + std::abs(int(a.g) - int(b.g)) +
           std::abs(int(a.b) - int(b.b));
}

}  // namespace vorn::desktoptest
