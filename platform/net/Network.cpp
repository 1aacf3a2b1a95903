#include "platform/net/Network.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/Engine.h"

namespace vorn {

namespace {

std::unique_ptr<NetClient> g_client;
std::vector<NetClient*> g_attached;
// Lives inside the frame service registered on the current engine; when that engine goes away,
// so does the service, and the next use registers with the engine then running.
std::weak_ptr<void> g_registration;

void EnsurePumped() {
    if (!g_registration.expired()) return;
    Engine* engine = Engine::Current();
    if (!engine) return;
    auto token = std::make_shared<char>(0);
    g_registration = token;
    // Joined from a posted action: a call made from inside a frame service must not grow the
    // list of services being walked.
    engine->Post([token] {
        if (Engine* current = Engine::Current()) {
            current->frameServices.push_back([token] { Network::Pump(); });
        }
    });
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
