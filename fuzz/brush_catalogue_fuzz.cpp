// PaintSettings::FromJson fed arbitrary JSON: the brush catalogue is a data file a modder or a
// broken install can get wrong, so any document gives a catalogue of valid categories or none,
// never a crash or a half-built entry. The loader's promises are checked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "paint/PaintSettings.h"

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
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto document = nlohmann::json::parse(data, data + size, nullptr, false);
    if (document.is_discarded()) return 0;
    auto settings = PaintSettings::FromJson(document);
    if (!settings) return 0;
    for (const auto& c : settings->categories) {
        Check(c != nullptr && !c->id.empty() && c->lockedFrom >= -1);
        for (const auto& brush : c->brushes) Check(brush != nullptr);
        // Locks for any index, in range or not, must answer without touching memory they lack.
        for (int i : {-1, 0, static_cast<int>(c->brushes.size()), 1 << 30})
            (void)c->IsBrushAvailable(i);
        (void)BrushCategory::KeyOf(c->id, 0);
    }
    return 0;
}
