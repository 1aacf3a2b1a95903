#include "app/Game.h"

#include <chrono>
#include <thread>

#include "app/Autopilot.h"
#include "app/SceneKit.h"
#include "app/Scenes.h"
#include "app/Trace.h"
#include "app/cars/CarTemplates.h"
#include "content/art/DrivingArt.h"
#include "content/art/InterfaceArt.h"
#include "content/art/Music.h"
#include "content/art/Sounds.h"
#include "core/AudioVolume.h"
#include "core/FullscreenToggle.h"
#include "core/SceneLoader.h"
#include "core/VornScene.h"
#include "engine/Engine.h"
#include "engine/InputScript.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/Screenshot.h"
#include "engine/Time.h"
#include "multiplayer/MultiplayerSettings.h"
#include "multiplayer/OnlineCheck.h"

#if defined(VORN_HAS_DESKTOP) && __has_include("engine/desktop/DesktopBackend.h")
#include "engine/desktop/DesktopBackend.h"
#define VORN_DESKTOP_READY 1
#endif

namespace vorn {

void RegisterGameContent() {
    static bool done = false;
    if (done) return;
    done = true;
    // Generated art first: the catalogue names car templates by path when it first loads.
    art::InterfaceArt::Register();
    art::DrivingArt::Register();
    Sounds::Register();
    Music::Register();
    CarTemplates::Register();
    RegisterScenes();
}

void PrepareGame(const GameOptions& options) {
    Log::SetConsoleLevel(options.verbose ? LogLevel::Debug : LogLevel::Info);
    if (options.seed) Random::Seed(*options.seed);
    auto dir = options.dataDir.empty() ? Prefs::DefaultDirectory() : options.dataDir;
    Prefs::Open(dir / Prefs::kFileName);
    Log::Info("Save store: {}", Prefs::FilePath().string());
    RegisterGameContent();
}

std::unique_ptr<Engine> CreateGameEngine(const GameOptions& options) {
    EngineConfig config;
#ifdef VORN_DESKTOP_READY
    if (!options.headless) {
        DesktopConfig desktop;
        desktop.audio = true;
        desktop.width = options.windowWidth;
        desktop.height = options.windowHeight;
        desktop.rest = true;
        // A scripted capture runs unpaced and may fall back to the offscreen driver.
        if (options.screenshot) {
            desktop.maxFps = -1;
            desktop.allowOffscreen = true;
            desktop.dynamicResolution = false;  // capture the full-size picture
            desktop.rest = false;               // every frame of a capture is drawn
        }
        config.backend = CreateDesktopBackend(desktop);
        if (!config.backend) Log::Warning("No display available; running headless");
    }
#else
    if (!options.headless) Log::Warning("Built without the desktop backend; running headless");
#endif
    return std::make_unique<Engine>(std::move(config));
}

int RunGame(const GameOptions& options) {
    // A script with a fault stops the game before anything opens, so a test never runs half of it.
    InputScript script;
    if (!options.inputScript.empty()) {
        script = InputScript::Load(options.inputScript);
        for (const auto& e : script.errors)
            Log::Error("Input script {}:{}: {}", options.inputScript.string(), e.line, e.reason);
        if (!script.ok()) return 2;
    }
    PrepareGame(options);
    auto engine = CreateGameEngine(options);
    kit::SetDeveloperMode(options.developer);
    AudioVolume::ApplyStored();
    if (!engine->backend().IsHeadless() && !options.screenshot) FullscreenToggle::ApplyStored();
    int first = int(VornScene::INIT);
    if (!options.startScene.empty()) {
        first = SceneManager::IndexOf(options.startScene);
        if (first < 0) {
            Log::Error("Unknown scene \"{}\"", options.startScene);
            return 2;
        }
    }
    if (first == int(VornScene::PRELOADER) && !SceneLoader::Storage::Instance()->loadScene) {
        // Opened directly the loading screen has nothing to wait for: it takes the player on.
        SceneLoader::Storage::Instance()->sceneIndex = int(VornScene::MENU);
        SceneLoader::Storage::Instance()->loadScene = true;
    }
    SceneManager::LoadScene(first);
    if (!options.inputScript.empty()) InputScriptPlayer::Install(std::move(script));
    if (options.trace) Trace::Install();
    if (options.autopilot) Autopilot::Install();
    if (!options.server.empty() && !MultiplayerSettings::SetServer(options.server)) return 2;
    bool online = !options.onlineCheck.empty();
    if (online) {
        Node* node = Node::Create("OnlineCheck");
        node->AddComponent<OnlineCheck>()->nickname = options.onlineCheck;
        Node::DontDestroyOnLoad(node);
    }
    int64_t frame = 0;
    while (!engine->QuitRequested() && (options.frames < 0 || frame < options.frames)) {
        // A scripted run (--frames) steps a fixed 1/60 s per frame so it shows the same thing
        // however fast the machine draws.
        if (options.frames >= 0)
            engine->Frame(1.0 / 60.0);
        else
            engine->Frame();
        ++frame;
        // The network runs on the wall clock: a headless trip online keeps to real time.
        if (online && engine->backend().IsHeadless())
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    int code = engine->ExitCode();
    if (options.screenshot) {
        if (Screenshot::Capture(*options.screenshot))
            Log::Info("Screenshot of frame {} saved to {}", frame, options.screenshot->string());
        else
            code = code ? code : 3;
    }
    Log::Info("Stopped after {} frames ({:.1f} s of game time)", frame, Time::time);
    engine.reset();
    Prefs::Close();
    return code;
}

}  // namespace vorn
