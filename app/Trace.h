#pragma once
// --trace: one line per second of game time with where the player's car is and how it runs,
//   trace t=12.0 scene=Level_1 pos=10.2,0.5,-31.7 speed=48.3 rpm=3120 gear=2 fuel=71
// Systems add their own fields (fuel, lights, mission) with AddField; they follow the fixed
// ones in the order they were added. A field whose value throws prints "?" and the line goes on.
#include <functional>
#include <string>

namespace vorn {

class Trace {
public:
    using Field = std::function<std::string()>;

    // Adds or replaces a field. Fields belong to the running engine and go when it does.
    static void AddField(std::string key, Field value);
    static void RemoveField(const std::string& key);
    // The line for this moment (the player's car is the node tagged "Player").
    static std::string Line();
    // Writes Line() to the log once per second of game time, from the next frame on.
    static void Install();
};

}  // namespace vorn
