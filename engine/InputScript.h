#pragma once
// Scripted input for tests, replays and bug reports: one event a line, played on the unscaled
// clock since start (headless runs step 1/60 s a frame, so a script replays exactly).
//
//   # a comment (also after an event)
//   0.5  key W down              key NAME down|up, SDL key names (W, Up, Space, Escape, Left Shift)
//   1    axis steer -0.5         axis steer|throttle|brake VALUE, -1..1 (held until changed)
//   2    click BtnPause          presses the active button or toggle with this node name
//   3    send MAIN Next 2        calls operation OPERATION on the node tagged TAG, with an
//                                optional argument: an integer, a float or a text, as it parses
//   4    pointer 640 360 down    pointer X Y down|move|up, screen pixels from the bottom-left
//   5    wheel -2                wheel STEPS: the mouse wheel (positive: away from the player)
//   6    text VORN 13            text WORDS: typed into the focused field (words one space apart)
//
// Parsing never trusts the file: every line is checked and every fault is reported with its
// line number. Events at the same time keep their order in the file.
#include <any>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Input.h"
#include "engine/Math.h"

namespace vorn {

struct InputScriptEvent {
    enum class Kind { Key, Axis, Click, Send, Pointer, Wheel, Text };
    enum class Phase { Down, Up, Move };

    double time = 0;
    int line = 0;
    Kind kind = Kind::Key;
    KeyCode key = KeyCode::None;
    Phase phase = Phase::Down;  // key: down/up; pointer: down/move/up
    std::string name;           // axis name, button name, tag, or typed text
    std::string operation;      // send
    std::any argument;          // send: int, float or std::string; empty when none
    float value = 0;            // axis, wheel
    Vec2 position{0.f};         // pointer
};

struct InputScriptError {
    int line = 0;
    std::string reason;
};

struct InputScript {
    std::vector<InputScriptEvent> events;  // sorted by time, file order within a time
    std::vector<InputScriptError> errors;
    bool ok() const { return errors.empty(); }

    static InputScript Parse(std::string_view text);
    // A file that cannot be read is one error at line 0.
    static InputScript Load(const std::filesystem::path& file);
    // Key by SDL name or the engine's own name (Input::KeyName), case-insensitive.
    static KeyCode KeyFromName(std::string_view name);
    // The argument of a send, typed as it parses: int, then float, then text.
    static std::any ParseArgument(std::string_view text);
};

// Plays a script on the running engine: each frame, before the per-frame calls, it applies
// every event whose time has come. A click or send that finds nothing is logged and the script
// goes on.
class InputScriptPlayer {
public:
    explicit InputScriptPlayer(InputScript script) : script(std::move(script)) {}

    // Registers the player as a frame service of the current engine.
    static void Install(InputScript script);

    // Applies the events due at `now` (seconds on the unscaled clock).
    void Advance(double now);
    bool finished() const { return next >= script.events.size(); }

private:
    void Apply(const InputScriptEvent& e);

    InputScript script;
    size_t next = 0;
};

}  // namespace vorn
