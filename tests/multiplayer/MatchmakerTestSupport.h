#pragma once
// Matchmakers on real scene objects in a headless engine, talking to a real room server.
#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "engine/Node.h"
#include "multiplayer/MatchmakerBehaviour.h"
#include "multiplayer/MultiplayerSettings.h"
#include "platform/net/Network.h"
#include "support/EngineFixture.h"

namespace vorn::testing {

class RecordingMatchmaker : public Behaviour<RecordingMatchmaker, MatchmakerBehaviour> {
public:
    using MatchmakerBehaviour::OnMatchmakerEvent;
    std::vector<MatchmakerEventType> events;
    std::vector<std::any> args;
    void OnMatchmakerEvent(MatchmakerEventType e, const std::any& arg) override {
        events.push_back(e);
        args.push_back(arg);
    }
    bool Saw(MatchmakerEventType e) const {
        return std::find(events.begin(), events.end(), e) != events.end();
    }
    int Count(MatchmakerEventType e) const {
        return int(std::count(events.begin(), events.end(), e));
    }
};

class MatchmakerFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        MultiplayerSettings::ResetInstance();
    }
    void TearDown() override {
        engine.reset();  // the matchmakers let go of their clients, then the game's client goes
        ownClients.clear();
        MultiplayerSettings::ResetInstance();
        EngineFixture::TearDown();
    }

    void UseServer(uint16_t port) {
        ASSERT_TRUE(MultiplayerSettings::SetServer("127.0.0.1:" + std::to_string(port)));
    }

    // The first one drives the game's own client; later ones get a client of their own, as a
    // second device would.
    RecordingMatchmaker* NewMatchmaker(const std::string& name) {
        Node* node = Node::Create(name);
        auto* mm = node->AddComponent<RecordingMatchmaker>();
        if (made++ > 0) {
            ownClients.push_back(std::make_unique<NetClient>());
            mm->client = ownClients.back().get();
        }
        return mm;
    }

    NetClient& ClientOf(RecordingMatchmaker* mm) {
        return mm->client ? *mm->client : Network::Client();
    }

    // Real frames with real time between them, since the network runs on the wall clock.
    bool RunUntil(const std::function<bool()>& done, double seconds = 5.0) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            Frames(1);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    std::vector<std::unique_ptr<NetClient>> ownClients;
    int made = 0;
};

}  // namespace vorn::testing
