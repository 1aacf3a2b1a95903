// InputScript::Parse fed arbitrary text, then played on a small scene: a script is a file from
// a bug report or a replay, so any bytes must give events or line-numbered errors, never a
// crash. The parser's promises are checked, so a lost check shows up as an abort here.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "engine/Engine.h"
#include "engine/InputScript.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Prefs.h"

using namespace vorn;

namespace {
std::unique_ptr<Engine> engine;

void Check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::SetConsoleEnabled(false);
    Prefs::OpenInMemory();
    engine = std::make_unique<Engine>();
    Node::Create("Target")->tag = "MAIN";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    InputScript script = InputScript::Parse(text);

    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    Check(script.events.size() + script.errors.size() <= lines);
    double last = 0;
    for (const InputScriptEvent& e : script.events) {
        Check(std::isfinite(e.time) && e.time >= last);
        last = e.time;
        Check(e.line >= 1 && static_cast<size_t>(e.line) <= lines);
        if (e.kind == InputScriptEvent::Kind::Axis) Check(e.value >= -1.f && e.value <= 1.f);
        if (e.kind == InputScriptEvent::Kind::Pointer)
            Check(std::isfinite(e.position.x) && std::isfinite(e.position.y));
        if (e.kind == InputScriptEvent::Kind::Key) Check(e.key != KeyCode::None);
    }
    for (const InputScriptError& err : script.errors)
        Check(err.line >= 1 && static_cast<size_t>(err.line) <= lines && !err.reason.empty());

    // Playing it must cope with whatever the events name.
    InputScriptPlayer player(std::move(script));
    player.Advance(last);
    Check(player.finished());
    return 0;
}
