/*
 * Sets up the log capture, preferences and random seed before creating the engine, and destroys
 * the engine before the capture.
 */
#include "EngineFixture.h"

#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Time.h"

namespace vorn::testing {

void EngineFixture::SetUp() {
    Log::SetConsoleLevel(LogLevel::Warning);
    log = std::make_unique<LogCapture>();
    Prefs::OpenInMemory();
    Resources::ClearCache();
    DateTime::SetUtcNowOverride(0);
    Random::Seed(1);
    engine = std::make_unique<Engine>();
}

void EngineFixture::TearDown() {
    engine.reset();
    Input::Reset();
    DateTime::SetUtcNowOverride(0);
    log.reset();
}

void EngineFixture::Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame(1.0 / 60.0);
}

void EngineFixture::Seconds(double seconds) {
    // Adding 0.999 rounds a part frame up: 0.51 s gives 30.6 + 0.999 = 31.599, so 31 frames.
    int n = int(seconds * 60.0 + 0.999);
    Frames(n);
}

}  // namespace vorn::testing
