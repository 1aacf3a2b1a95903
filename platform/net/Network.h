#pragma once
// The game's way to the room service: one process-wide client, serviced by the running engine
// once a frame (before Update), so every callback arrives on the main thread from the frame loop.
#include "platform/net/NetClient.h"

namespace vorn {

class Network {
public:
    // Created on first use. Also makes sure the current engine services it.
    static NetClient& Client();
    // Services another client each frame as well (a second player in one process, in tests).
    static void Attach(NetClient* client);
    static void Detach(NetClient* client);
    // Runs Service on every client; the engine calls it, tools may too.
    static void Pump();
    // Drops the process-wide client without a goodbye (between tests).
    static void Reset();
};

}  // namespace vorn
