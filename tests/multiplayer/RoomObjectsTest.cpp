// The room's objects on two devices through the real vorn-server: each device's object arrives
// on the other as a copy; when the server goes away the copies go and each device keeps its own.
#include <gtest/gtest.h>
#include <signal.h>

#include "MatchmakerTestSupport.h"
#include "multiplayer/NetworkObjects.h"
#include "multiplayer/NetworkView.h"
#include "net/ServerProcess.h"

namespace vorn::testing {
namespace {

#if defined(VORN_SERVER_EXE)

using E = MatchmakerEventType;

class RoomObjects : public MatchmakerFixture {
protected:
    struct Device {
        RecordingMatchmaker* mm = nullptr;
        NetworkObjects* objects = nullptr;
        Handle<Node> own;
    };
    Device NewDevice(const std::string& name) {
        Device d;
        d.mm = NewMatchmaker(name);
        d.objects = Node::Create(name + "Objects")->AddComponent<NetworkObjects>();
        d.objects->client = d.mm->client;
        d.objects->makeModel = [](const std::string& prefab) -> Node* {
            if (prefab != "Box") return nullptr;
            Node* n = Node::Create("Box");
            n->AddComponent<NetworkView>();
            return n;
        };
        return d;
    }
    static int Copies(const Device& d) {
        int n = 0;
        for (const auto& [id, h] : d.objects->Objects())
            if (Node* node = h.Get())
                if (auto* view = node->GetComponent<NetworkView>(); view && !view->isMine) ++n;
        return n;
    }
};

TEST_F(RoomObjects, ALostServerTakesTheCopiesAndLeavesEachDeviceItsOwn) {
    ServerProcess server(VORN_SERVER_EXE);
    ASSERT_NE(server.port, 0) << server.Output();
    UseServer(server.port);
    std::vector<Device> devices = {NewDevice("ann"), NewDevice("bob")};
    for (auto& d : devices) d.mm->Connect(MultiplayerSettings::Instance().version);
    ASSERT_TRUE(RunUntil([&] {
        return devices[0].mm->Saw(E::FAIL_TO_JOIN_ROOM) && devices[1].mm->Saw(E::FAIL_TO_JOIN_ROOM);
    })) << server.Output();
    for (auto& d : devices) {
        d.mm->JoinRace(RoomType::FREE_RIDE, "Level1", 5);
        ASSERT_TRUE(RunUntil([&] { return d.mm->Saw(E::ROOM_JOINED); })) << server.Output();
        Node* own = d.objects->Instantiate("Box", Vec3(1.f, 0.f, 2.f), QuatIdentity());
        ASSERT_NE(own, nullptr);
        d.own = Handle<Node>(own);
    }
    ASSERT_TRUE(RunUntil([&] { return Copies(devices[0]) == 1 && Copies(devices[1]) == 1; }))
        << server.Output();
    std::vector<Handle<Node>> copies;
    for (auto& d : devices)
        for (const auto& [id, h] : d.objects->Objects())
            if (h.Get() != d.own.Get()) copies.push_back(h);
    ASSERT_EQ(copies.size(), 2u);

    EXPECT_EQ(server.Stop(SIGTERM), 0);
    ASSERT_TRUE(RunUntil([&] {
        return devices[0].mm->Saw(E::DISCONNECTED) && devices[1].mm->Saw(E::DISCONNECTED);
    })) << "both devices learn that the server is gone";
    Frames(2);
    for (auto& d : devices) {
        EXPECT_NE(d.own.Get(), nullptr) << d.mm->node()->name << " lost its own object";
        EXPECT_TRUE(d.objects->Objects().empty()) << "nothing is of a room any more";
    }
    for (auto& c : copies) EXPECT_EQ(c.Get(), nullptr) << "a copy outlived the room";
}

#endif

}  // namespace
}  // namespace vorn::testing
