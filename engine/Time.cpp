/*
 * Defines the storage behind the engine's clocks and supplies UTC ticks, either from the system
 * clock or from an override that stands still until it is changed.
 */
#include "engine/Time.h"

#include <chrono>

namespace vorn {

float Time::deltaTime = Time::fixedDeltaTime;
float Time::unscaledDeltaTime = Time::fixedDeltaTime;
double Time::time = 0;
double Time::unscaledTime = 0;
double Time::fixedTime = 0;
float Time::timeScale = 1.f;
int64_t Time::frameCount = 0;
int64_t Time::fixedStepCount = 0;
bool Time::inFixedStep = false;

namespace {
int64_t g_utcOverride = 0;
}

int64_t DateTime::UtcNowTicks() {
    if (g_utcOverride != 0) return g_utcOverride;
    using namespace std::chrono;
    auto ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    // One second after the Unix epoch, ns is 1,000,000,000, which adds 10,000,000 ticks.
    return UnixEpochTicks + ns / 100;
}

void DateTime::SetUtcNowOverride(int64_t ticks) {
    g_utcOverride = ticks;
}
void DateTime::AdvanceUtcOverride(int64_t ticks) {
    // Without an override, the current time is pinned first so the step has a starting point.
    if (g_utcOverride == 0) g_utcOverride = UtcNowTicks();
    g_utcOverride += ticks;
}

}  // namespace vorn
