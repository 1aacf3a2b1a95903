#include "platform/net/Network.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/Engine.h"

namespace vorn {

namespace {

// The engine's client and the other clients it services; the first use hooks the pump into the
// engine's frame loop. When the engine goes, its client says goodbye (NetClient's destructor).
struct NetworkState {
    NetworkState() {
        Engine::Get().AddFrameService("net", [] { Network::Pump(); });
    }
    std::unique_ptr<NetClient> client;
    std::vector<NetClient*> attached;
};

NetworkState* Find() {
    Engine* engine = Engine::Current();
    return engine ? engine->services().Find<NetworkState>() : nullptr;
}

}  // namespace

NetClient& Network::Client() {
    NetworkState& state = Engine::Get().Service<NetworkState>();
    if (!state.client) state.client = std::make_unique<NetClient>();
    return *state.client;
}

void Network::Attach(NetClient* client) {
    Engine* engine = Engine::Current();
    if (!client || !engine) return;
    auto& attached = engine->Service<NetworkState>().attached;
    if (std::find(attached.begin(), attached.end(), client) == attached.end())
        attached.push_back(client);
}

void Network::Detach(NetClient* client) {
    if (NetworkState* state = Find()) std::erase(state->attached, client);
}

void Network::Pump() {
    NetworkState* state = Find();
    if (!state) return;
    if (state->client) state->client->Service();
    // A callback may attach or detach clients.
    auto attached = state->attached;
    for (NetClient* c : attached) {
        NetworkState* now = Find();
        if (!now) return;
        if (std::find(now->attached.begin(), now->attached.end(), c) != now->attached.end())
            c->Service();
    }
}

void Network::Reset() {
    NetworkState* state = Find();
    if (!state) return;
    if (state->client) state->client->Abandon();
    state->client.reset();
    state->attached.clear();
}

}  // namespace vorn
