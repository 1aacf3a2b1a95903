// ApplyTuningState fed arbitrary text, as another player could send it: it may reject the
// string (logged, back to the last applied look), never crash, never allocate past the
// decoder's budget (run with -malloc_limit_mb=96).
//
// Inputs starting with '#' are turned into a decal field with the rest as one PNG, so the
// decoder behind the string is reached without the fuzzer having to invent Base64.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Base64.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/render/MeshRenderer.h"
#include "garage/CarPainter.h"
#include "garage/CarTuningController.h"

using namespace vorn;

namespace {
std::unique_ptr<Engine> engine;
CarTuningController* tuning = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::SetConsoleEnabled(false);
    Prefs::OpenInMemory();
    engine = std::make_unique<Engine>();
    Node* car = Node::Create("Car");
    car->SetActive(false);
    tuning = car->AddComponent<CarTuningController>();
    auto* painter = car->AddComponent<CarPainter>();
    auto* r = Node::Create("Body", car)->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(Material::Create("Vorn/Mask Specular A"));
    painter->renderers.emplace_back(r);
    tuning->saveInPrefs = false;
    tuning->customizeColor = tuning->customizeWheelColor = tuning->customizeDecals = true;
    tuning->customizeNumber = tuning->customizeTone = true;
    tuning->colors.resize(4);
    tuning->wheelColors.resize(2);
    car->SetActive(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    if (!text.empty() && text[0] == '#')
        text = "1|FUZZ|0|0.5|[True-" + Base64Encode(std::span<const uint8_t>(data + 1, size - 1)) +
               "]";
    tuning->ApplyTuningState(text);
    // Whatever was accepted must write back out.
    (void)tuning->CreateTuningState();
    return 0;
}
