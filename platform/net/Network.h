#pragma once
// The game's way to the room service: one client per engine (a service of it, engine/Services.h),
// serviced by that engine once a frame (before Update), so every callback arrives on the main
// thread from the frame loop. A new engine starts with a new client.
#include "platform/net/NetClient.h"

namespace vorn {

class Network {
public:
    // The running engine's client, created on first use. Needs a running engine.
    static NetClient& Client();
    // Services another client each frame as well (a second player in one process, in tests).
    static void Attach(NetClient* client);
    static void Detach(NetClient* client);
    // Runs Service on every client; the engine calls it, tools may too.
    static void Pump();
    // Drops the engine's client without a goodbye; the next Client() is a new one.
    static void Reset();
};

}  // namespace vorn
