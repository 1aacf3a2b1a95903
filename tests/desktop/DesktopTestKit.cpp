/*
 * Builds the world a drawing test runs in and reads back what was drawn. SetUp borrows the
 * process-wide window, resets global state an earlier test may have left, and starts a new engine
 * that draws through that window. A test then builds nodes with the Make helpers, advances with
 * Frames and samples with Pixel, which reads the picture back once and reuses it until the next
 * Frames call.
 */
#include "DesktopTestKit.h"

#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/render/RenderSettings.h"

namespace vorn::desktoptest {
namespace {

std::unique_ptr<DesktopBackend>& Window() {
    static std::unique_ptr<DesktopBackend> w;
    return w;
}

// Closes the shared window before the process's static objects go away.
class WindowEnvironment : public ::testing::Environment {
public:
    // Runs after the last test; leaving the work to the static in Window() would close the window
    // during process exit.
    void TearDown() override { Window().reset(); }
};
const auto* registered = ::testing::AddGlobalTestEnvironment(new WindowEnvironment);

}  // namespace

DesktopBackend* SharedWindow() {
    static bool tried = false;
    if (!tried) {
        // Set before the attempt, so a failed Create is remembered and later tests skip at once
        // instead of trying again.
        tried = true;
        DesktopConfig c;
        c.title = "Vorn tests";
        c.width = kWidth;
        c.height = kHeight;
        c.hidden = true;
        c.vsync = false;
        c.maxFps = -1;
        c.allowOffscreen = true;
        c.dynamicResolution = false;  // pixel checks need the picture at the size it is read at
        Window() = DesktopBackend::Create(c);
    }
    return Window().get();
}

void DesktopFixture::SetUp() {
    window = SharedWindow();
    // The skip returns from here with engine still null, so a derived SetUp has to check
    // IsSkipped() before it builds its scene.
    if (!window)
        GTEST_SKIP() << "No display can be opened (no X server and no offscreen video driver)";
    Log::SetConsoleLevel(LogLevel::Warning);
    log = std::make_unique<LogCapture>();
    Prefs::OpenInMemory();
    Resources::ClearCache();
    Camera::invertCulling = false;
    window->SetRenderScale(1.f);
    EngineConfig config;
    config.backend = std::make_unique<ForwardingBackend>(*window);
    engine = std::make_unique<Engine>(std::move(config));
    // A plain environment: neutral ambient, no fog.
    Node* env = Node::Create("Environment");
    auto* rs = env->AddComponent<RenderSettings>();
    rs->ambientLight = Color(0.f, 0.f, 0.f, 1.f);
    rs->fog = false;
}

void DesktopFixture::TearDown() {
    // The engine goes while the log capture still exists, the reverse of the order in SetUp. After
    // a skipped SetUp both are null and the resets do nothing.
    engine.reset();
    log.reset();
    Camera::invertCulling = false;
}

void DesktopFixture::Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame(1.0 / 60.0);
    // Drops the cached picture, so the next Pixel call reads the newest frame.
    frameRead = false;
}

Color32 DesktopFixture::Pixel(int x, int y) {
    if (!frameRead) {
        frameRead = window->ReadFrame(frameW, frameH, frame);
        EXPECT_TRUE(frameRead);
    }
    // A failed read or a point outside the frame gives a default Color32. The bounds are the size
    // ReadFrame reported, not kWidth and kHeight.
    if (!frameRead || x < 0 || y < 0 || x >= frameW || y >= frameH) return {};
    // Frames read top row first.
    size_t i = (size_t(frameH - 1 - y) * size_t(frameW) + size_t(x)) * 4;
    // In a 320 by 180 frame, Pixel(0, 0) starts at byte 179 * 320 * 4 = 229120, the first pixel of
    // the last row.
    return {frame[i], frame[i + 1], frame[i + 2], frame[i + 3]};
}

Camera* DesktopFixture::MakeCamera(Color clear) {
    Node* n = Node::Create("Camera");
    n->tag = Camera::MAIN_CAMERA_TAG;
    auto* cam = n->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = clear;
    cam->nearClipPlane = 0.1f;
    cam->farClipPlane = 200.f;
    return cam;
}

MeshRenderer* DesktopFixture::MakeBox(const char* name, Vec3 center, Vec3 size,
                                      MaterialPtr material) {
    art::MeshBuilder b;
    b.AddBox(Vec3(0.f), size);
    Node* n = Node::Create(name);
    n->localPosition = center;
    auto* r = n->AddComponent<MeshRenderer>();
    r->mesh = b.Build(name);
    r->SetSharedMaterial(std::move(material));
    return r;
}

MeshRenderer* DesktopFixture::MakeCard(const char* name, Vec3 center, float size,
                                       MaterialPtr material) {
    art::MeshBuilder b;
    float h = size * 0.5f;
    // The corners lie half the size from the middle: size 2 gives -1 to 1 in x and y, all at z 0.
    b.AddQuad(Vec3(-h, -h, 0), Vec3(h, -h, 0), Vec3(h, h, 0), Vec3(-h, h, 0), Vec3(0, 0, -1));
    Node* n = Node::Create(name);
    n->localPosition = center;
    auto* r = n->AddComponent<MeshRenderer>();
    r->mesh = b.Build(name);
    r->SetSharedMaterial(std::move(material));
    return r;
}

}  // namespace vorn::desktoptest
