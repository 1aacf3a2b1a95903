#include "engine/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/ui/UI.h"

namespace vorn {
namespace {

// Lines longer than this are not scripts someone wrote; refuse them rather than split them.
constexpr size_t kMaxLine = 4096;

// The cast to unsigned char matters because std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Splits on spaces and tabs, and runs of them yield no empty words. The results are views into
// line, so its text must outlive them.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Succeeds only if the whole text is one finite number: "1.5x" fails because parsing stops before
// the end, and "inf" or "nan", which from_chars accepts, fail the isfinite test. On failure out
// may already hold the part that parsed.
bool ParseDouble(std::string_view s, double& out) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

// Parses as double first so the range can be checked before narrowing to float. On failure out is
// left untouched.
bool ParseFloat(std::string_view s, float& out) {
    double d = 0;
    if (!ParseDouble(s, d) || std::abs(d) > 3.4e38) return false;
    out = float(d);
    return true;
}

// KeyFromName compares a lowered name with these entries exactly, so each name must be written in
// lower case.
struct KeyAlias {
    const char* name;
    KeyCode key;
};

// SDL's names for the keys it shares with the engine (SDL_GetKeyName), lower case.
constexpr KeyAlias kSdlNames[] = {
    {"escape", KeyCode::Escape},
    {"return", KeyCode::Return},
    {"enter", KeyCode::Return},
    {"keypad enter", KeyCode::Return},
    {"space", KeyCode::Space},
    {"backspace", KeyCode::Backspace},
    {"tab", KeyCode::Tab},
    {"up", KeyCode::Up},
    {"down", KeyCode::Down},
    {"left", KeyCode::Left},
    {"right", KeyCode::Right},
    {"left shift", KeyCode::LeftShift},
    {"right shift", KeyCode::RightShift},
    {"left ctrl", KeyCode::LeftControl},
    {"right ctrl", KeyCode::RightControl},
    {"left alt", KeyCode::LeftAlt},
    {"right alt", KeyCode::RightAlt},
    {"ac back", KeyCode::Escape},
};

}  // namespace

KeyCode InputScript::KeyFromName(std::string_view name) {
    const std::string lower = Lower(name);
    if (lower.empty()) return KeyCode::None;
    for (const auto& alias : kSdlNames)
        if (lower == alias.name) return alias.key;
    // Starts at 1 to skip KeyCode::None, which is the result for an unknown name anyway.
    for (int k = 1; k < int(KeyCode::Count); ++k)
        if (lower == Lower(Input::KeyName(KeyCode(k)))) return KeyCode(k);
    return KeyCode::None;
}

// An int must use up the whole text, or the next type is tried: "2" gives int 2, "2.5" stops at
// the point and gives a float, "2x" gives a string. An integer too large for int, such as
// 3000000000, becomes a float.
std::any InputScript::ParseArgument(std::string_view text) {
    int i = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), i);
    if (ec == std::errc() && end == text.data() + text.size()) return i;
    float f = 0;
    if (ParseFloat(text, f)) return f;
    return std::string(text);
}

InputScript InputScript::Parse(std::string_view text) {
    InputScript script;
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto fail = [&](std::string reason) {
            script.errors.push_back({lineNo, std::move(reason)});
        };
        if (line.size() > kMaxLine) {
            fail("line longer than " + std::to_string(kMaxLine) + " characters");
            continue;
        }
        if (size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        auto words = Words(line);
        if (words.empty()) continue;

        InputScriptEvent e;
        e.line = lineNo;
        if (!ParseDouble(words[0], e.time) || e.time < 0) {
            fail("\"" + std::string(words[0]) + "\" is not a time in seconds (0 or more)");
            continue;
        }
        if (words.size() < 2) {
            fail("an event is missing after the time");
            continue;
        }
        const std::string verb = Lower(words[1]);
        const size_t args = words.size() - 2;
        auto arity = [&](size_t min, size_t max, const char* usage) {
            if (args >= min && args <= max) return true;
            fail(std::string("expected \"") + usage + "\"");
            return false;
        };
        if (verb == "key") {
            // SDL names can hold spaces ("Left Shift"): the name is everything before the state.
            if (!arity(2, 4, "T key NAME down|up")) continue;
            e.kind = InputScriptEvent::Kind::Key;
            std::string keyName(words[2]);
            for (size_t w = 3; w + 1 < words.size(); ++w) keyName += " " + std::string(words[w]);
            e.key = KeyFromName(keyName);
            if (e.key == KeyCode::None) {
                fail("unknown key \"" + keyName + "\"");
                continue;
            }
            const std::string state = Lower(words.back());
            if (state != "down" && state != "up") {
                fail("key state must be down or up, not \"" + std::string(words.back()) + "\"");
                continue;
            }
            e.phase = state == "down" ? InputScriptEvent::Phase::Down : InputScriptEvent::Phase::Up;
        } else if (verb == "axis") {
            if (!arity(2, 2, "T axis steer|throttle|brake VALUE")) continue;
            e.kind = InputScriptEvent::Kind::Axis;
            e.name = Lower(words[2]);
            if (e.name != "steer" && e.name != "throttle" && e.name != "brake") {
                fail("unknown axis \"" + std::string(words[2]) + "\" (steer, throttle or brake)");
                continue;
            }
            if (!ParseFloat(words[3], e.value) || e.value < -1.f || e.value > 1.f) {
                fail("axis value must be a number from -1 to 1, not \"" + std::string(words[3]) +
                     "\"");
                continue;
            }
        } else if (verb == "click") {
            if (!arity(1, 1, "T click BUTTON")) continue;
            e.kind = InputScriptEvent::Kind::Click;
            e.name = std::string(words[2]);
        } else if (verb == "send") {
            if (!arity(2, 3, "T send TAG OPERATION [ARG]")) continue;
            e.kind = InputScriptEvent::Kind::Send;
            e.name = std::string(words[2]);
            e.operation = std::string(words[3]);
            if (args == 3) e.argument = ParseArgument(words[4]);
        } else if (verb == "pointer") {
            if (!arity(3, 3, "T pointer X Y down|move|up")) continue;
            e.kind = InputScriptEvent::Kind::Pointer;
            if (!ParseFloat(words[2], e.position.x) || !ParseFloat(words[3], e.position.y)) {
                fail("pointer position must be two numbers (pixels)");
                continue;
            }
            const std::string state = Lower(words[4]);
            if (state == "down")
                e.phase = InputScriptEvent::Phase::Down;
            else if (state == "move")
                e.phase = InputScriptEvent::Phase::Move;
            else if (state == "up")
                e.phase = InputScriptEvent::Phase::Up;
            else {
                fail("pointer state must be down, move or up, not \"" + std::string(words[4]) +
                     "\"");
                continue;
            }
        } else if (verb == "wheel") {
            if (!arity(1, 1, "T wheel STEPS")) continue;
            e.kind = InputScriptEvent::Kind::Wheel;
            if (!ParseFloat(words[2], e.value)) {
                fail("wheel steps must be a number, not \"" + std::string(words[2]) + "\"");
                continue;
            }
        } else if (verb == "text") {
            if (args == 0) {
                fail("expected \"T text WORDS\"");
                continue;
            }
            e.kind = InputScriptEvent::Kind::Text;
            for (size_t w = 2; w < words.size(); ++w)
                e.name += (w > 2 ? " " : "") + std::string(words[w]);
        } else {
            fail("unknown event \"" + std::string(words[1]) +
                 "\" (key, axis, click, send, pointer, wheel or text)");
            continue;
        }
        script.events.push_back(std::move(e));
    }
    std::stable_sort(
        script.events.begin(), script.events.end(),
        [](const InputScriptEvent& a, const InputScriptEvent& b) { return a.time < b.time; });
    return script;
}

InputScript InputScript::Load(const std::filesystem::path& file) {
    // Binary mode keeps the bytes as they are on every platform; Parse deals with CRLF itself.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        InputScript script;
        script.errors.push_back({0, "cannot be read"});
        return script;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The temporary string may die after this call because events and errors own copies of their
    // text, not views.
    return Parse(text.str());
}

// The lambda shares ownership of the player, which keeps it alive after Install returns, and
// copies of the lambda advance the same cursor.
void InputScriptPlayer::Install(InputScript script) {
    auto player = std::make_shared<InputScriptPlayer>(std::move(script));
    Engine::Get().AddFrameService("InputScript", [player] { player->Advance(Time::unscaledTime); });
}

// Applies everything due in one call, so a long frame catches up on several events in order. The
// cursor moves on before Apply runs, and it only goes forward: an event is not repeated if now
// goes back.
void InputScriptPlayer::Advance(double now) {
    // A tolerance of a microsecond: 1/60 s steps never add up to exactly 1.0.
    while (next < script.events.size() && script.events[next].time <= now + 1e-6)
        Apply(script.events[next++]);
}

void InputScriptPlayer::Apply(const InputScriptEvent& e) {
    using Kind = InputScriptEvent::Kind;
    using Phase = InputScriptEvent::Phase;
    switch (e.kind) {
        case Kind::Key:
            Input::InjectKey(e.key, e.phase == Phase::Down);
            break;
        case Kind::Axis:
            Input::SetAxisOverride(e.name, e.value);
            break;
        case Kind::Click:
            if (!UI::Press(e.name))
                Log::Error("Input script line {}: no active button \"{}\" to click", e.line,
                           e.name);
            break;
        case Kind::Send: {
            Node* target = Node::FindWithTag(e.name);
            if (!target)
                Log::Error("Input script line {}: no node tagged \"{}\"", e.line, e.name);
            else if (!target->SendMessage(e.operation, e.argument))
                Log::Error("Input script line {}: \"{}\" has no operation \"{}\"", e.line, e.name,
                           e.operation);
            break;
        }
        case Kind::Pointer:
            Input::InjectMousePosition(e.position);
            if (e.phase != Phase::Move) Input::InjectMouseButton(0, e.phase == Phase::Down);
            break;
        case Kind::Wheel:
            Input::InjectScroll(e.value);
            break;
        case Kind::Text:
            Input::InjectText(e.name);
            break;
    }
}

}  // namespace vorn
