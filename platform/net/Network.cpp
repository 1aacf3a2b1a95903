#include "platform/net/Network.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/Engine.h"

namespace vorn {

namespace {

std::unique_ptr<NetClient> g_client;
std::vector<NetClient*> g_attached;

void EnsurePumped() {
    if (Engine* engine = Engine::Current()) engine->AddFrameService("net", [] { Network::Pump(); });
}

}  // namespace

NetClient& Network::Client() {
    if (!g_client) g_client = std::make_unique<NetClient>();
    EnsurePumped();
    return *g_client;
}

void Network::Attach(NetClient* client) {
    if (client && std::find(g_attached.begin(), g_attached.end(), client) == g_attached.end()) {
        g_attached.push_back(client);
    }
    EnsurePumped();
}

void Network::Detach(NetClient* client) {
    std::erase(g_attached, client);
}

void Network::Pump() {
    if (g_client) g_client->Service();
    // A callback may attach or detach clients.
    auto attached = g_attached;
    for (NetClient* c : attached) {
        if (std::find(g_attached.begin(), g_attached.end(), c) != g_attached.end()) c->Service();
    }
}

void Network::Reset() {
    if (g_client) g_client->Abandon();
    g_client.reset();
    g_attached.clear();
}

}  // namespace vorn
