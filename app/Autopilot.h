#pragma once
// --autopilot: the computer driver takes the wheel of the player's car in every level, along the
// town's roads. For soak runs and demos; the player's own input stands aside while it drives,
// and the level's steering choice is taken as stored without waiting for Drive.
namespace vorn {

class Autopilot {
public:
    static void Install();
};

}  // namespace vorn
