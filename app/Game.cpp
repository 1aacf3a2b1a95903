#include "app/Game.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <thread>

#include "app/Autopilot.h"
#include "app/CarTraceFields.h"
#include "app/SceneKit.h"
#include "app/Scenes.h"
#include "app/Trace.h"
#include "app/cars/CarTemplates.h"
#include "app/scenes/LevelOnline.h"
#include "app/scenes/LevelTraffic.h"
#include "content/art/Brushes.h"
#include "content/art/DrivingArt.h"
#include "content/art/GameShaders.h"
#include "content/art/InterfaceArt.h"
#include "content/art/Music.h"
#include "content/art/Sounds.h"
#include "core/AudioVolume.h"
#include "core/BackButton.h"
#include "core/FullscreenToggle.h"
#include "core/GameType.h"
#include "core/QualityChoice.h"
#include "core/SceneLoader.h"
#include "core/SceneTransaction.h"
#include "core/StoreNotice.h"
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
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "missions/MissionDirector.h"
#include "multiplayer/MultiplayerSettings.h"
#include "multiplayer/OnlineCheck.h"

#if defined(VORN_HAS_DESKTOP) && __has_include("engine/desktop/DesktopBackend.h")
#include "engine/desktop/DesktopBackend.h"
// Defined only when the build asks for the desktop and its header is really there, so
// CreateGameEngine still compiles, and runs headless, without it.
#define VORN_DESKTOP_READY 1
#endif

namespace fs = std::filesystem;

namespace vorn {

void RegisterGameContent() {
    static bool done = false;
    if (done) return;
    done = true;
    // Generated art first: the catalogue names car templates by path when it first loads.
    art::GameShaders::Register();
    art::InterfaceArt::Register();
    art::DrivingArt::Register();
    art::Brushes::Register();
    Sounds::Register();
    Music::Register();
    CarTemplates::Register();
    RegisterScenes();
}

namespace {

std::string SceneList() {
    std::string names;
    for (int i = 0; i < SceneManager::SceneCount(); ++i)
        names += (i ? ", " : "") + SceneManager::NameOf(i);
    return names;
}

// -1 is "no limit"; anything else must be a count that fits.
std::optional<int64_t> ParseFrames(std::string_view text) {
    // from_chars must use up the whole text: "60" gives 60, while "60s", "" and a number too big
    // for 64 bits give nullopt. "-1" passes the range check and "-2" does not.
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < -1) return std::nullopt;
    return value;
}

}  // namespace

void AddStoreNotice() {
    // The notice component sits on the canvas itself, which is kept across scene loads; the dialog
    // and banner are its children and so live as long.
    Node* canvas = kit::MakeCanvas("StoreNoticeCanvas", 100);
    Node::DontDestroyOnLoad(canvas);
    auto* notice = canvas->AddComponent<StoreNotice>();

    Node* dialog = kit::MakeModal(canvas, "StoreNoticeDialog");
    Node* box = kit::MakePanel(dialog, "Box", Vec2(0.5f), Vec2(0.f), Vec2(720.f, 380.f));
    Text* title = kit::MakeText(box, "Title", "Progress will not be saved", Vec2(0.5f, 1.f),
                                Vec2(0.f, -56.f), Vec2(640.f, 56.f), 32);
    title->fontStyle = FontStyle::Bold;
    title->alignment = TextAnchor::MiddleCenter;
    Text* body =
        kit::MakeText(box, "Message", "", Vec2(0.5f), Vec2(0.f, 20.f), Vec2(640.f, 160.f), 24);
    body->alignment = TextAnchor::MiddleCenter;
    Button* ok = kit::MakeButton(box, "BtnStoreNoticeOk", "OK", Vec2(0.5f, 0.f), Vec2(0.f, 60.f),
                                 Vec2(220.f, 64.f), kit::ButtonStyle::Primary);
    // The click is sent to the canvas by name, so the StoreNotice there has to answer to
    // OnBtnClose.
    kit::Bind(ok, canvas, "OnBtnClose");
    dialog->AddComponent<BackButton>()->button = Handle<Button>(ok);  // Escape answers it first
    // Both parts start hidden; StoreNotice holds handles to them and their texts, set below.
    dialog->SetActive(false);

    Node* banner = kit::MakeRect(canvas, "StoreNoticeBanner", Vec2(0.5f, 1.f), Vec2(0.f, -8.f),
                                 Vec2(1000.f, 40.f));
    auto* shade = banner->AddComponent<Image>();
    shade->color = Color(kit::kDanger.r, kit::kDanger.g, kit::kDanger.b, 0.85f);
    // The banner only informs: pointer hits go through to whatever lies under it.
    shade->raycastTarget = false;
    Text* line = kit::MakeText(banner, "Message", "", Vec2(0.5f), Vec2(0.f), Vec2(980.f, 36.f), 20);
    line->alignment = TextAnchor::MiddleCenter;
    banner->SetActive(false);

    notice->dialog = Handle<Node>(dialog);
    notice->dialogText = Handle<Text>(body);
    notice->dialogButton = Handle<Node>(ok->node());
    notice->banner = Handle<Node>(banner);
    notice->bannerText = Handle<Text>(line);
}

std::optional<std::string> CheckGameOptions(const GameOptions& options) {
    std::error_code ec;
    // A path that does not exist yet passes, since only an existing non-folder is refused. The
    // error_code overloads keep a file system error from throwing here.
    if (!options.dataDir.empty() && fs::exists(options.dataDir, ec) &&
        !fs::is_directory(options.dataDir, ec))
        return fmt::format("--data-dir {} is not a folder (the save store goes in a folder)",
                           options.dataDir.string());
    if (options.frames < -1) return fmt::format("--frames {} is not a frame count", options.frames);
    if (!options.mission.empty() && !MissionDirector::IsKnown(options.mission)) {
        std::string names;
        for (const auto& n : MissionDirector::Names()) names += (names.empty() ? "" : ", ") + n;
        return fmt::format("Unknown mission \"{}\"; the missions are: {}", options.mission, names);
    }
    if (!options.mission.empty() && !options.startScene.empty() && options.startScene != "Level_1")
        return fmt::format("--mission plays in Level_1, not in {}", options.startScene);
    if (!options.startScene.empty()) {
        // IndexOf can only find scenes that are registered, so registration has to come first. It
        // does its work once, which makes a second check cheap.
        RegisterGameContent();
        if (SceneManager::IndexOf(options.startScene) < 0)
            return fmt::format("Unknown scene \"{}\"; the scenes are: {}", options.startScene,
                               SceneList());
    }
    return std::nullopt;
}

// CLI11 writes the plain values straight into options; the ones that need converting go through
// locals and are copied after the parse. On a refusal options may therefore be partly filled and
// should not be used.
std::optional<int> ParseGameOptions(const std::vector<std::string>& args, GameOptions& options,
                                    std::ostream& out, std::ostream& err) {
    CLI::App cli{"Vorn: drive, dress and share your car."};
    cli.add_flag("--headless", options.headless, "Run without a window or sound");
    // The callback only notes a bad value. It is reported after the parse, so it ends with
    // EXIT_BAD_OPTION and a message of its own instead of a CLI11 parse error.
    std::optional<std::string> badFrames;
    cli.add_option_function<std::string>(
           "--frames",
           [&](const std::string& text) {
               if (auto n = ParseFrames(text))
                   options.frames = *n;
               else
                   badFrames = text;
           },
           "Stop after this many frames (-1: no limit, the default)")
        ->type_name("N");
    std::string dataDir, screenshot;
    cli.add_option("--data-dir", dataDir,
                   "Folder of the save store (default: XDG data folder/vorn)");
    cli.add_option("--screenshot", screenshot, "Save the last frame (see --frames) as a PNG");
    cli.add_option("--start-scene", options.startScene, "Open this scene instead of the start-up");
    cli.add_option("--seed", options.seed, "Seed of the random source");
    cli.add_flag("-v,--verbose", options.verbose, "Log debug lines");
    cli.add_flag("--developer", options.developer,
                 "Show developer tools (advert tests) in the options");
    cli.add_option("--server", options.server, "HOST[:PORT] of the room server");
    cli.add_option(
        "--online-check", options.onlineCheck,
        "Go online with this nickname beside the menu and log who is in the room; exits 1 "
        "when no room was joined");
    std::string inputScript;
    cli.add_option("--input-script", inputScript, "Play this input script (keys, axes, clicks)");
    cli.add_flag("--trace", options.trace, "Log the car's state once per second of game time");
    cli.add_flag("--autopilot", options.autopilot,
                 "The computer drives the player's car (to the mission's target with --mission)");
    cli.add_option("--mission", options.mission,
                   "Start this mission in Level_1: freight, escort, intruder or race");
    cli.add_option("--online", options.online,
                   "Play the level online with this nickname (with --start-scene Level_1)");
    cli.add_flag("--realtime", options.realtime,
                 "Headless frames keep to the wall clock, 60 a second (always so online)");
    std::string window;
    cli.add_option("--window", window, "Window size WxH (default 1280x720)")
        ->check([](const std::string& v) {
            // An empty string means valid to CLI11, other text is the error shown. "800x600" reads
            // as three items and passes; "800" reads as one and "300x600" is too narrow, so both
            // fail.
            int w = 0, h = 0;
            char x = 0;
            if (std::sscanf(v.c_str(), "%d%c%d", &w, &x, &h) != 3 || (x != 'x' && x != 'X') ||
                w < 320 || h < 180 || w > 8192 || h > 8192)
                return std::string("expected WxH between 320x180 and 8192x8192");
            return std::string();
        });
    // argv borrows the characters of args, which outlives the parse.
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    try {
        cli.parse(int(argv.size()), argv.data());
    } catch (const CLI::ParseError& e) {
        // Help arrives as a ParseError too: exit prints it to out and returns 0, while real errors
        // go to err with a non-zero code.
        return cli.exit(e, out, err);
    }
    if (badFrames) {
        err << fmt::format("--frames \"{}\" is not a frame count: 0 or more, or -1 for no limit\n",
                           *badFrames);
        return EXIT_BAD_OPTION;
    }
    // Filled in before the options go on to RunGame, where an empty name opens the INIT scene.
    if (!options.mission.empty() && options.startScene.empty()) options.startScene = "Level_1";
    // The check above has vouched for the shape, so the separator is read and dropped: "1280x720"
    // gives 1280 and 720. Without --window the defaults in GameOptions stay.
    if (!window.empty())
        std::sscanf(window.c_str(), "%d%*c%d", &options.windowWidth, &options.windowHeight);
    options.dataDir = dataDir;
    options.inputScript = inputScript;
    // The optional stays unset for no option, because RunGame and CreateGameEngine take its mere
    // presence as a request for a capture.
    if (!screenshot.empty()) options.screenshot = screenshot;
    if (auto why = CheckGameOptions(options)) {
        err << *why << "\n";
        return EXIT_BAD_OPTION;
    }
    return std::nullopt;
}

void PrepareGame(const GameOptions& options) {
    Log::SetConsoleLevel(options.verbose ? LogLevel::Debug : LogLevel::Info);
    if (options.seed) Random::Seed(*options.seed);
    SetLevelTrafficSeed(options.seed);
    auto dir = options.dataDir.empty() ? Prefs::DefaultDirectory() : options.dataDir;
    if (Prefs::Open(dir / Prefs::kFileName)) {
        Log::Info("Save store: {}", Prefs::FilePath().string());
    } else if (auto status = Prefs::Status(); !status.notKeptReason.empty()) {
        // Prefs has logged the details; this is the line a player looking at the log needs.
        Log::Warning("Progress will not be saved this session: {}", status.notKeptReason);
    }
    RegisterGameContent();
}

// config.backend stays null when headless is asked for, when no display is found or when the
// desktop part is not built in, and the engine then runs headless. Callers should therefore ask
// the engine's backend whether it is headless, as RunGame does, and not options.headless.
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

namespace {
// Whether the picture is drawn by GL on the CPU (the quality level's default follows it).
bool SoftwareRendered(Engine& engine) {
#ifdef VORN_DESKTOP_READY
    if (auto* desktop = dynamic_cast<DesktopBackend*>(&engine.backend()))
        return desktop->softwareRenderer();
#endif
    return false;
}
}  // namespace

int RunGame(const GameOptions& options) {
    if (auto why = CheckGameOptions(options)) {
        Log::Error("{}", *why);
        return EXIT_BAD_OPTION;
    }
    if (!options.server.empty() && !MultiplayerSettings::SetServer(options.server))
        return EXIT_BAD_OPTION;
    // A script with a fault stops the game before anything opens, so a test never runs half of it.
    InputScript script;
    if (!options.inputScript.empty()) {
        script = InputScript::Load(options.inputScript);
        for (const auto& e : script.errors)
            Log::Error("Input script {}:{}: {}", options.inputScript.string(), e.line, e.reason);
        if (!script.ok()) return EXIT_BAD_OPTION;
    }
    PrepareGame(options);
    auto engine = CreateGameEngine(options);
    QualityChoice::ApplyStored(SoftwareRendered(*engine));
    kit::SetDeveloperMode(options.developer);
    AudioVolume::ApplyStored();
    if (!engine->backend().IsHeadless() && !options.screenshot) FullscreenToggle::ApplyStored();
    // CheckGameOptions has made sure a named scene exists.
    int first = options.startScene.empty() ? int(VornScene::INIT)
                                           : SceneManager::IndexOf(options.startScene);
    if (first == int(VornScene::PRELOADER) && !SceneLoader::Storage::Instance()->loadScene) {
        // Opened directly the loading screen has nothing to wait for: it takes the player on.
        SceneLoader::Storage::Instance()->sceneIndex = int(VornScene::MENU);
        SceneLoader::Storage::Instance()->loadScene = true;
    }
    MissionDirector::Request(options.mission, options.autopilot);
    if (!options.online.empty()) {
        SceneTransaction::Instance().Put(SceneTransaction::GAME_TYPE_TAG,
                                         GameType::MULTIPLAYER_FREE_RIDE);
        InstallOnlineQuickPlay(options.online);
    }
    SceneManager::LoadScene(first);
    AddStoreNotice();
    if (!options.inputScript.empty()) InputScriptPlayer::Install(std::move(script));
    if (options.trace) {
        Trace::Install();
        AddCarTraceFields();
        AddOnlineTraceFields();
    }
    if (options.autopilot) Autopilot::Install();
    bool online = !options.onlineCheck.empty();
    Handle<OnlineCheck> check;
    if (online) {
        Node* node = Node::Create("OnlineCheck");
        check = Handle<OnlineCheck>(node->AddComponent<OnlineCheck>());
        check->nickname = options.onlineCheck;
        Node::DontDestroyOnLoad(node);
    }
    // The network runs on the wall clock: a headless trip online keeps to real time, so two
    // games and the server share one clock.
    const bool headless = engine->backend().IsHeadless();
    // A capture in a window (--frames) steps fixed frames too, so it is paced the same way.
    const bool paced =
        (headless || options.frames >= 0) && (options.realtime || !options.online.empty());
    const auto start = std::chrono::steady_clock::now();
    int64_t frame = 0;
    while (!engine->QuitRequested() && (options.frames < 0 || frame < options.frames)) {
        // A scripted run (--frames) steps a fixed 1/60 s per frame so it shows the same thing
        // however fast the machine draws.
        if (options.frames >= 0 || paced)
            engine->Frame(1.0 / 60.0);
        else
            engine->Frame();
        ++frame;
        if (paced) {
            // On a grid from the start, so a slow frame is caught up rather than carried.
            auto due = start + std::chrono::microseconds(frame * 1000000 / 60);
            if (due > std::chrono::steady_clock::now()) std::this_thread::sleep_until(due);
        } else if (online && headless) {
            // The online check beside the menu only needs the network to have time.
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }
    int code = engine->ExitCode();
    // An online check that never got into a room (no server there, a host that does not
    // resolve) failed, whatever else went well.
    if (online && !(check && check->joined)) {
        Log::Error("Online check: {} did not join a room on {}", options.onlineCheck,
                   MultiplayerSettings::Instance().server);
        code = code ? code : 1;
    }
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
