#include "engine/desktop/DesktopBackend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/QualitySettings.h"
#include "engine/Screen.h"
#include "engine/Screenshot.h"
#include "engine/desktop/DeviceInput.h"
#include "engine/desktop/GlFunctions.h"
#include "engine/desktop/GlRenderer.h"
#include "engine/desktop/InterfaceRenderer.h"
#include "engine/desktop/audio/SdlAudioOutput.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/UI.h"

#if defined(__SANITIZE_ADDRESS__)
#define VORN_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Nested in its own #if because a preprocessor without __has_feature could not parse the call,
// even behind a defined() test on the same line.
#define VORN_LEAK_CHECKS 1
#endif
#endif
#ifdef VORN_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

namespace vorn {
namespace {

// The system's display and GL driver libraries keep some of what they allocate while a window
// and context are made until the process ends; leak checks (sanitizer builds) leave them out so
// reports show only our own leaks.
struct DriverAllocations {
#ifdef VORN_LEAK_CHECKS
    // Applies to the current thread and is undone at the end of the scope, so allocations of our
    // own made inside that scope go unreported too.
    DriverAllocations() {
        __lsan_disable();
    }
    ~DriverAllocations() {
        __lsan_enable();
    }
#endif
};

// A null driver leaves the choice to SDL. Failure is only a warning, because Init may have another
// driver to try.
bool TryVideo(const char* driver) {
    if (driver) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    Log::Warning("Video driver {} is not available: {}", driver ? driver : "(default)",
                 SDL_GetError());
    return false;
}

void* GetProc(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

}  // namespace

std::unique_ptr<Backend> CreateDesktopBackend(const DesktopConfig& config) {
    return DesktopBackend::Create(config);
}

// The object exists before Init runs, so when Init fails the destructor releases whatever had been
// made by then.
std::unique_ptr<DesktopBackend> DesktopBackend::Create(const DesktopConfig& config) {
    std::unique_ptr<DesktopBackend> b(new DesktopBackend());
    if (!b->Init(config)) return nullptr;
    return b;
}

bool DesktopBackend::Init(const DesktopConfig& config) {
    DriverAllocations driverAllocations;
    cfg = config;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");  // Ctrl+C in a terminal arrives as a quit
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");  // a tap also moves and presses the pointer
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        Log::Error("SDL cannot start: {}", SDL_GetError());
        return false;
    }
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    bool video = TryVideo(nullptr);
    if (!video && cfg.allowOffscreen && !(chosen && std::string(chosen) == "offscreen")) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        video = TryVideo("offscreen");
    }
    if (!video) {
        Log::Error("No display is available for a window");
        SDL_Quit();
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Warning("Gamepads are not available: {}", SDL_GetError());
    if (cfg.audio) SdlAudioOutput::Open();  // logs and stays silent without a device

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the scene has its own depth buffer
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= cfg.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (cfg.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    int w = std::clamp(cfg.width, 64, 8192), h = std::clamp(cfg.height, 64, 8192);
    window = SDL_CreateWindow(cfg.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                              h, flags);
    if (!window) {
        Log::Error("The window cannot be opened: {}", SDL_GetError());
        SDL_Quit();
        return false;
    }
    SDL_SetWindowMinimumSize(window, 320, 180);
    context = SDL_GL_CreateContext(window);
    if (!context) {
        Log::Error("OpenGL 3.3 core is not available: {}", SDL_GetError());
        SDL_DestroyWindow(window);
        window = nullptr;
        SDL_Quit();
        return false;
    }
    SDL_GL_MakeCurrent(window, context);
    if (!gl::Load(GetProc)) return false;

    vsyncActive = false;
    if (cfg.vsync) vsyncActive = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    if (!vsyncActive) SDL_GL_SetSwapInterval(0);
    int fps = cfg.maxFps;
    if (fps == 0) {
        SDL_DisplayMode mode;
        fps = SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) == 0 &&
                      mode.refresh_rate > 0
                  ? mode.refresh_rate
                  : 60;
    }
    frameInterval = fps > 0 ? 1.0 / fps : 0.0;

    Log::Info("Window {}x{} on {} with {} ({}), vsync {}", w, h, videoDriver(), glRenderer(),
              reinterpret_cast<const char*>(gl::GetString(GL_VERSION)), vsyncActive ? "on" : "off");

    std::string rendererName = glRenderer();
    software = rendererName.find("llvmpipe") != std::string::npos ||
               rendererName.find("softpipe") != std::string::npos;
    adaptive = cfg.dynamicResolution && software;
    gl = std::make_unique<GlRenderer>();
    if (!gl->Init()) {
        Log::Error("The renderer cannot start");
        return false;
    }
    gl->WarmUp();
    ApplyQuality();
    ui = std::make_unique<InterfaceRenderer>(gl->cache(), gl->shaders());
    ui->Init();
    input = std::make_unique<DeviceInput>();
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERDEVICEADDED;
        e.cdevice.which = i;
        input->Handle(e);
    }

    isFullscreen = cfg.fullscreen;
    Screen::NoteFullScreen(isFullscreen);
    Screen::SetFullScreenHook([this](bool on) {
        if (on != isFullscreen) SetFullscreen(on);
    });
    Screen::SetSleepHook([](SleepTimeout timeout) {
        if (timeout == SleepTimeout::NeverSleep)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    });
    Screenshot::SetFrameReader(
        [this](Screenshot::Pixels& px) { return ReadFrame(px.width, px.height, px.rgba); });
    RenderTexture::readbackHook = [this](RenderTexture& t) {
        if (gl) gl->cache().ReadBack(t);
    };
    startCounter = SDL_GetPerformanceCounter();
    counterPeriod = 1.0 / double(SDL_GetPerformanceFrequency());
    UpdateSize();
    return true;
}

// Hooks go first, as they reach into this object. GL objects are then freed while the context is
// current, the interface before the renderer whose cache and shaders it was given, and the context
// and window follow.
DesktopBackend::~DesktopBackend() {
    Screenshot::SetFrameReader(nullptr);
    RenderTexture::readbackHook = nullptr;
    Screen::SetSleepHook(nullptr);
    Screen::SetFullScreenHook(nullptr);
    if (context) {
        SDL_GL_MakeCurrent(window, context);
        input.reset();
        ui.reset();
        gl.reset();
        if (sceneFbo) gl::DeleteFramebuffers(1, &sceneFbo);
        if (sceneColor) gl::DeleteRenderbuffers(1, &sceneColor);
        if (sceneDepth) gl::DeleteRenderbuffers(1, &sceneDepth);
        SDL_GL_DeleteContext(context);
    }
    // Covers a start that failed before there was a context; after the block above it does
    // nothing.
    input.reset();
    SdlAudioOutput::Close();
    if (window) SDL_DestroyWindow(window);
    // A failed Init may already have called SDL_Quit, in which case no subsystem is left and this
    // is skipped.
    if (SDL_WasInit(0)) SDL_Quit();
    Input::Reset();
}

std::string DesktopBackend::videoDriver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "none";
}

std::string DesktopBackend::glRenderer() const {
    // The function pointer is null until gl::Load has run.
    const GLubyte* s = gl::GetString ? gl::GetString(GL_RENDERER) : nullptr;
    return s ? reinterpret_cast<const char*>(s) : "unknown";
}

// Seconds since the end of Init, where startCounter is set.
double DesktopBackend::Now() {
    return double(SDL_GetPerformanceCounter() - startCounter) * counterPeriod;
}

// Keeps two sizes: the window's in the system's units and the drawable's in pixels. On a display
// scaled by 2, a 1280x720 window has 2560x1440 pixels. Screen works in pixels, and input receives
// both so that it can convert between them.
void DesktopBackend::UpdateSize() {
    SDL_GetWindowSize(window, &winW, &winH);
    SDL_GL_GetDrawableSize(window, &drawW, &drawH);
    // A size of 0 would give the scene buffer no storage.
    drawW = std::max(drawW, 1);
    drawH = std::max(drawH, 1);
    float dpi = 96.f;
    float ddpi = 0;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window), &ddpi, nullptr, nullptr) == 0 &&
        ddpi > 0)
        dpi = ddpi;
    Screen::SetSize(drawW, drawH);
    Screen::SetDpi(dpi);
    input->SetWindowSize(winW, winH, drawW, drawH);
}

void DesktopBackend::SetFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning("Fullscreen cannot be {}: {}", on ? "entered" : "left", SDL_GetError());
        return;
    }
    // Reached only after SDL has accepted the change, so a refusal leaves the flag and Screen as
    // they were.
    isFullscreen = on;
    Screen::NoteFullScreen(on);
    UpdateSize();
}

void DesktopBackend::Resize(int width, int height) {
    // A fullscreen window keeps the size of the desktop.
    if (isFullscreen) return;
    SDL_SetWindowSize(window, std::clamp(width, 320, 8192), std::clamp(height, 180, 8192));
    UpdateSize();
}

void DesktopBackend::BeginFrame() {
    double now = Now();
    // A negative lastBeginFrame means no frame has begun yet, so the first one gets a step of 0.
    double dt = lastBeginFrame < 0 ? 0.0 : now - lastBeginFrame;
    lastBeginFrame = now;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                quit = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit = true;
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESIZED)
                    UpdateSize();
                // Key releases go to whichever window has the focus, so keys held now would
                // otherwise stay down for the game.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input->ReleaseAll();
                redrawRequested = true;  // any window change may have cost the window its picture
                break;
            case SDL_KEYDOWN:
                // Repeats are kept away from the shortcuts, or holding F11 would switch back and
                // forth.
                if (!e.key.repeat) {
                    SDL_Keycode k = e.key.keysym.sym;
                    bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
                    if (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER))) {
                        SetFullscreen(!isFullscreen);
                        // Leaves the switch before input sees the key; F11 goes on to the game as
                        // well.
                        if (k != SDLK_F11) break;  // Alt+Enter is not a game key
                    }
                    // Taken in EndFrame, once the picture has its interface.
                    if (k == SDLK_F12) screenshotRequested = true;
                }
                input->Handle(e);
                break;
            default:
                input->Handle(e);
                break;
        }
    }
    input->Update(dt);
    // The window is the screen; keep the engine's idea of it in step even if something else
    // (a headless test in the same process) changed it.
    if (Screen::width() != drawW || Screen::height() != drawH) Screen::SetSize(drawW, drawH);
}

// Makes the offscreen buffer on first use and again whenever the drawable size changes. Deleting
// the old objects first keeps a resize from holding two sets in memory.
void DesktopBackend::EnsureSceneTarget() {
    if (sceneFbo && sceneW == drawW && sceneH == drawH) return;
    if (sceneFbo) gl::DeleteFramebuffers(1, &sceneFbo);
    if (sceneColor) gl::DeleteRenderbuffers(1, &sceneColor);
    if (sceneDepth) gl::DeleteRenderbuffers(1, &sceneDepth);
    sceneW = drawW;
    sceneH = drawH;
    // A render buffer, not a texture: Mesa stores it in the window's own pixel layout, so
    // presenting is a plain copy. A texture of the same format is laid out otherwise and is
    // presented by a textured draw over the whole window, a sixth of a software-rendered town
    // frame.
    gl::GenRenderbuffers(1, &sceneColor);
    gl::BindRenderbuffer(GL_RENDERBUFFER, sceneColor);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, sceneW, sceneH);
    gl::GenRenderbuffers(1, &sceneDepth);
    gl::BindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, sceneW, sceneH);
    gl::GenFramebuffers(1, &sceneFbo);
    gl::BindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("The frame buffer {}x{} is incomplete", sceneW, sceneH);
    // The new storage has undefined contents, so it must not be read or taken for a still picture
    // until something is drawn.
    frameReady = false;
}

void DesktopBackend::ApplyQuality() {
    const int level = QualitySettings::GetQualityLevel();
    if (level == appliedQuality) return;
    const QualityTier& tier = QualitySettings::Tier(level);
    gl->ApplyQuality(tier);
    maxRenderScale = std::clamp(tier.renderScale, 0.25f, 1.f);
    // The first time (at start) the scale already set stands unless it is above the level's.
    if (appliedQuality >= 0 || gl->renderScale > maxRenderScale) SetRenderScale(maxRenderScale);
    appliedQuality = level;
}

float DesktopBackend::renderScale() const {
    return gl ? gl->renderScale : 1.f;
}

void DesktopBackend::SetRenderScale(float scale) {
    if (gl) gl->renderScale = std::clamp(scale, 0.25f, 1.f);
    // Gives the new scale 20 frames before AdaptResolution may change it again.
    framesSinceScaleChange = 0;
}

void DesktopBackend::AdaptResolution(double renderSeconds) {
    const double budget = (frameInterval > 0 ? frameInterval : 1.0 / 60.0) * 0.92;
    // Scene loads and first uses of programs make single slow frames; they must not count much.
    renderSeconds = std::min(renderSeconds, budget * 3.0);
    renderAverage = renderAverage <= 0 ? renderSeconds : renderAverage * 0.9 + renderSeconds * 0.1;
    if (++framesSinceScaleChange < 20) return;
    float scale = gl->renderScale;
    float next = scale;
    if (renderAverage > budget * 1.05 && scale > cfg.minRenderScale)
        next = std::max(cfg.minRenderScale,
                        scale * float(std::clamp(std::sqrt(budget / renderAverage), 0.8, 0.95)));
    else if (renderAverage < budget * 0.6 && scale < maxRenderScale)
        next = std::min(maxRenderScale, scale + 0.05f);
    next = std::round(next * 20.f) /
           20.f;  // whole steps of 5 %, so the picture is not re-made every frame
    if (next != scale) {
        gl->renderScale = next;
        framesSinceScaleChange = 0;
        renderAverage = 0;
    }
}

namespace {

// Whether any camera draws the 3D scene this frame (the menu's camera only clears).
bool SceneDrawsAnything() {
    for (Camera* c : Camera::allCameras())
        if (c->cullingMask != 0 || c->targetTexture) return true;
    return false;
}

// What the picture of a frame without 3D depends on: the cameras' clears and every interface
// command, textures by identity and pixel version.
uint64_t Signature(const UiDrawList& list) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, size_t n) {
        // Each byte is combined and then multiplied through, so the order of the commands counts
        // as well as their content.
        auto* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    auto mixValue = [&mix](const auto& v) { mix(&v, sizeof(v)); };
    mixValue(list.screenWidth);
    mixValue(list.screenHeight);
    for (Camera* c : Camera::allCameras()) {
        mixValue(c->backgroundColor);
        mixValue(c->clearFlags);
        mixValue(c->depth);
    }
    for (const UiDrawCommand& cmd : list.commands) {
        const Texture2D* t = cmd.texture.get();
        mixValue(t);
        // The pointer stays the same when a texture's pixels are rewritten; the version shows that
        // change.
        const uint64_t version = t ? t->version() : 0;
        mixValue(version);
        mixValue(cmd.color);
        mixValue(cmd.clipped);
        // An unused clip rectangle must not make equal pictures look different.
        if (cmd.clipped) mixValue(cmd.clip);
        for (const UiQuad& q : cmd.quads) {
            mixValue(q.rect);
            mixValue(q.uv);
        }
    }
    return h;
}

}  // namespace

bool DesktopBackend::Unseen() const {
    const uint32_t flags = SDL_GetWindowFlags(window);
    if (flags & SDL_WINDOW_MINIMIZED) return true;
    // A window hidden by configuration is still meant to be drawn, so it does not count as unseen.
    return (flags & SDL_WINDOW_HIDDEN) && !cfg.hidden;
}

void DesktopBackend::Render() {
    renderStart = Now();
    EnsureSceneTarget();
    drawThisFrame = true;
    sceneDeferred = false;
    onWindow = false;
    if (cfg.rest && Unseen()) {
        drawThisFrame = false;
        redrawRequested = true;
        return;
    }
    if (cfg.rest && !SceneDrawsAnything()) {
        sceneDeferred = true;
        return;
    }
    lastSignature = 0;  // a 3D picture is never taken as still
    ApplyQuality();
    // A picture drawn smaller is stretched straight onto the window and the interface drawn
    // over it there: on the software renderer each full-window pass is a textured draw over
    // every pixel, and this saves the one that copied the finished frame onto the window.
    // The frame is put together in the scene buffer again only when someone reads it.
    onWindow = gl->renderScale < 0.999f;
    gl->RenderFrame(onWindow ? 0u : sceneFbo, sceneW, sceneH);
    sceneStale = onWindow;
}

void DesktopBackend::RenderInterface() {
    if (!drawThisFrame) return;
    UiDrawList list;
    UI::BuildDrawList(list);
    if (sceneDeferred) {
        const uint64_t signature = Signature(list);
        if (frameReady && !redrawRequested && signature == lastSignature) {
            drawThisFrame = false;
            return;
        }
        lastSignature = signature;
        gl->RenderFrame(sceneFbo, sceneW, sceneH);
        sceneStale = false;
    }
    redrawRequested = false;
    gl::BindFramebuffer(GL_FRAMEBUFFER, onWindow ? 0u : sceneFbo);
    ui->Render(list, sceneW, sceneH);
    if (onWindow) shownInterface = std::move(list);
    frameReady = true;
}

void DesktopBackend::ComposeSceneBuffer() {
    if (!sceneStale) return;
    sceneStale = false;
    if (!gl->ShowScaledPicture(sceneFbo, sceneW, sceneH)) {
        // No screen camera drew: the window was only cleared.
        gl::BindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
        gl::Viewport(0, 0, sceneW, sceneH);
        gl::ClearColor(GlRenderer::BACKDROP[0], GlRenderer::BACKDROP[1], GlRenderer::BACKDROP[2],
                       1.f);
        gl::Clear(GL_COLOR_BUFFER_BIT);
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    ui->Render(shownInterface, sceneW, sceneH);
}

bool DesktopBackend::ReadFrame(int& width, int& height, std::vector<uint8_t>& rgba) {
    if (!frameReady || !sceneFbo) return false;
    ComposeSceneBuffer();
    width = sceneW;
    height = sceneH;
    rgba.resize(size_t(width) * size_t(height) * 4);
    GLint previous = 0;
    gl::GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
    // GL rows run bottom to top; pictures are stored top row first, fully opaque.
    const size_t stride = size_t(width) * 4;
    std::vector<uint8_t> row(stride);
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = rgba.data() + size_t(y) * stride;
        uint8_t* b = rgba.data() + size_t(height - 1 - y) * stride;
        std::copy(a, a + stride, row.data());
        std::copy(b, b + stride, a);
        std::copy(row.data(), row.data() + stride, b);
    }
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

// Sleeps until a deadline that moves on by whole intervals, so time spent drawing comes off the
// wait. At 60 frames per second, arriving 2 ms after the last deadline leaves 14.7 ms to sleep.
// After falling more than one interval behind it starts again from now instead of rushing through
// the missed frames.
void DesktopBackend::Pace() {
    if (frameInterval <= 0) return;
    double now = Now();
    if (nextFrameAt <= 0 || now - nextFrameAt > frameInterval)
        nextFrameAt = now;  // fell behind: restart
    nextFrameAt += frameInterval;
    double wait = nextFrameAt - now;
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

void DesktopBackend::Rest() {
    // Input wakes the loop at once; otherwise the frame logic runs a few times a second.
    const uint32_t flags = SDL_GetWindowFlags(window);
    const bool focused = (flags & SDL_WINDOW_INPUT_FOCUS) != 0 || cfg.hidden;
    // With a null event SDL leaves what arrived in the queue, where BeginFrame picks it up. The
    // timeouts allow about 30 rounds a second in front and 20 in the background.
    SDL_WaitEventTimeout(nullptr, focused && !Unseen() ? 33 : 50);
    // Makes Pace start a new schedule after the rest.
    nextFrameAt = 0;
}

void DesktopBackend::EndFrame() {
    if (!sceneFbo) return;
    // The game's screenshot key, not only the window's F12 event: a press from an input script
    // (or another binding) reaches the game's input but never SDL.
    if (screenshotRequested || Input::GetActionDown(InputAction::Screenshot)) {
        screenshotRequested = false;
        Screenshot::Capture(Screenshot::NewFileName(Screenshot::PicturesFolder()));
    }
    if (!drawThisFrame) {
        if (frameInterval > 0 || cfg.maxFps >= 0) Rest();
        return;
    }
    ++presented;
    if (adaptive) {
        // The software renderer draws at the flush; time it without the swap's own waiting.
        gl::Finish();
        AdaptResolution(Now() - renderStart);
    }
    {
        // The driver builds its copy program and swap chain on first use and keeps them.
        DriverAllocations driverAllocations;
        if (!onWindow) {
            gl::BindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
            gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            gl::BlitFramebuffer(0, 0, sceneW, sceneH, 0, 0, drawW, drawH, GL_COLOR_BUFFER_BIT,
                                GL_NEAREST);
        }
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
        SDL_GL_SwapWindow(window);
    }
    // A minimised window or an ignored swap interval would otherwise spin as fast as it can.
    const uint32_t flags = SDL_GetWindowFlags(window);
    bool unseen = flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN);
    if (cfg.rest && !cfg.hidden && !(flags & SDL_WINDOW_INPUT_FOCUS)) {
        // In the background the game goes on at a walking pace.
        SDL_Delay(50);
        nextFrameAt = 0;
        return;
    }
    if (!vsyncActive || unseen || cfg.maxFps > 0) Pace();
}

}  // namespace vorn
