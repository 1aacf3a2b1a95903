#pragma once
// Game time (driven by the frame loop) and UTC wall-clock ticks.
#include <cstdint>

namespace vorn {

// Read-only view of the frame loop's clocks; the Engine writes them.
struct Time {
    static constexpr float fixedDeltaTime = 0.02f;

    static float deltaTime;          // scaled frame time (fixedDeltaTime inside a physics step)
    static float unscaledDeltaTime;  // real frame time
    static double time;              // scaled time since start
    static double unscaledTime;      // real time since start
    static double fixedTime;         // scaled time at the current physics step
    static float timeScale;
    static int64_t frameCount;
    static int64_t fixedStepCount;  // physics steps run so far
    static bool inFixedStep;
    static double realtimeSinceStartup() { return unscaledTime; }
};

// UTC time as 100 ns ticks since 0001-01-01.
struct DateTime {
    static constexpr int64_t TicksPerSecond = 10'000'000;
    static constexpr int64_t TicksPerMinute = 600'000'000;
    static constexpr int64_t TicksPerHour = 36'000'000'000;
    static constexpr int64_t TicksPerDay = 864'000'000'000;
    static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;

    static int64_t UtcNowTicks();
    // Tests pin the wall clock; 0 returns to the system clock.
    static void SetUtcNowOverride(int64_t ticks);
    static void AdvanceUtcOverride(int64_t ticks);
};

}  // namespace vorn
