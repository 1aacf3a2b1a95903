#pragma once
// The desktop backend: an SDL2 window with an OpenGL 3.3 core context, devices fed into Input,
// the renderer, frame pacing, fullscreen (F11, Alt+Enter) and screenshots (F12).
//
// Each frame is drawn into an offscreen colour buffer and then copied to the window, so the last
// finished frame stays readable after presenting (Screenshot::Capture reads it).
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/ui/UI.h"

struct SDL_Window;

namespace vorn {

class GlRenderer;
class InterfaceRenderer;
class DeviceInput;

struct DesktopConfig {
    std::string title = "Vorn";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    // Highest frame rate; 0: the display's refresh rate (60 when unknown). Holds when vsync is
    // off or the driver ignores it. Negative: unpaced (benchmarks, screenshot runs).
    int maxFps = 0;
    bool hidden = false;  // no visible window: tests and benchmarks
    // Use SDL's offscreen video driver when no display server can be reached.
    bool allowOffscreen = false;
    // On a software renderer, draw the 3D picture at a lower resolution while frames take longer
    // than the frame budget (the interface stays sharp), and back up when there is time again.
    bool dynamicResolution = true;
    // Open the sound device (the game does; tests and benchmarks draw in silence).
    bool audio = false;
    float minRenderScale = 0.5f;
    // Rest when nothing changes: a frame whose picture would equal the last one (no 3D camera
    // draws and the interface is the same) is neither drawn nor presented, and the loop waits
    // for input instead of spinning; an unfocused window runs slowly, a minimised one draws
    // nothing.
    bool rest = false;
};

class DesktopBackend final : public Backend {
public:
    // Null (and a logged reason) when no window or no OpenGL 3.3 context can be made.
    static std::unique_ptr<DesktopBackend> Create(const DesktopConfig& config);
    ~DesktopBackend() override;

    double Now() override;
    void BeginFrame() override;
    void Render() override;
    void RenderInterface() override;
    void EndFrame() override;
    bool WantsQuit() override { return quit; }
    bool IsHeadless() const override { return false; }

    void SetFullscreen(bool on);
    // Resizes the window (when not fullscreen); the screen size follows at once.
    void Resize(int width, int height);
    bool fullscreen() const { return isFullscreen; }
    int drawableWidth() const { return drawW; }
    int drawableHeight() const { return drawH; }
    GlRenderer& renderer() { return *gl; }
    // The video driver SDL picked ("x11", "wayland", "offscreen").
    std::string videoDriver() const;
    // The GL renderer string ("llvmpipe (LLVM ...)" on the software renderer).
    std::string glRenderer() const;

    // Whether GL runs on the CPU (Mesa's llvmpipe or softpipe).
    bool softwareRenderer() const { return software; }
    // Current share of the screen resolution the 3D picture is drawn at.
    float renderScale() const;
    void SetRenderScale(float scale);

    // Frames actually drawn and presented (resting frames are not).
    uint64_t presentedFrames() const { return presented; }
    void SetResting(bool on) {
        cfg.rest = on;
        redrawRequested = true;
    }

    // Last finished frame, RGBA top row first.
    bool ReadFrame(int& width, int& height, std::vector<uint8_t>& rgba);

private:
    DesktopBackend() = default;
    bool Init(const DesktopConfig& config);
    void UpdateSize();
    void EnsureSceneTarget();
    void Pace();
    void AdaptResolution(double renderSeconds);
    // Hands the quality level's settings to the renderer when the level changed.
    void ApplyQuality();
    bool Unseen() const;
    void Rest();
    // Puts the last frame together in the scene buffer when it was drawn on the window.
    void ComposeSceneBuffer();

    DesktopConfig cfg;
    SDL_Window* window = nullptr;
    void* context = nullptr;
    std::unique_ptr<GlRenderer> gl;
    std::unique_ptr<InterfaceRenderer> ui;
    std::unique_ptr<DeviceInput> input;
    uint32_t sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    int sceneW = 0, sceneH = 0;
    int winW = 0, winH = 0, drawW = 0, drawH = 0;
    bool quit = false;
    bool isFullscreen = false;
    bool vsyncActive = false;
    bool screenshotRequested = false;
    bool frameReady = false;
    double frameInterval = 0;
    double nextFrameAt = 0;
    double lastBeginFrame = -1;
    double renderStart = 0;
    double renderAverage = 0;
    int framesSinceScaleChange = 0;
    int appliedQuality = -1;
    float maxRenderScale = 1.f;  // the quality level's; dynamic resolution stays below it
    bool software = false;
    bool adaptive = false;
    bool drawThisFrame = true;    // false: the last picture stands
    bool sceneDeferred = false;   // no 3D camera: the clear waits for the interface's verdict
    bool redrawRequested = true;  // exposed, resized, shown: the window lost its picture
    uint64_t lastSignature = 0;
    // This frame's 3D picture was stretched onto the window, its interface drawn there too;
    // the scene buffer lacks the frame until ComposeSceneBuffer (which keeps the interface).
    bool onWindow = false;
    bool sceneStale = false;
    UiDrawList shownInterface;
    uint64_t presented = 0;
    uint64_t startCounter = 0;
    double counterPeriod = 0;
};

// The backend the app runs with on the desktop; null when no window can be opened.
std::unique_ptr<Backend> CreateDesktopBackend(const DesktopConfig& config = {});

}  // namespace vorn
