/*
 * Runs ConnectivityProbe against a live ENet host on loopback, against a port where no answer is
 * expected and against addresses it must refuse. The time handed to Poll is a plain number, so
 * timeouts are counted in loop passes and not measured on a real clock. Server and probe share one
 * thread, so the server answers only when Drive calls `serve` between two polls.
 */
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/net/ConnectivityProbe.h"
#include "platform/net/EnetLibrary.h"

namespace vorn {
namespace {

using Result = ConnectivityProbe::Result;

// Polls a millisecond apart on a fake clock; `serve` runs between polls (the server's loop).
template <typename Serve>
Result Drive(ConnectivityProbe& probe, Serve serve, double& now) {
    Result r = Result::Pending;
    // The limit of 10.0 stops a probe that never settles; Drive then returns Pending and the
    // caller's expectation fails.
    while ((r = probe.Poll(now)) == Result::Pending && now < 10.0) {
        serve();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        now += 0.001;
    }
    return r;
}

TEST(ConnectivityProbe, ARunningServerAnswersItsHandshake) {
    EnetLibrary library;
    ENetAddress any{};
    enet_address_set_host_ip(&any, "127.0.0.1");
    // Port 0 lets the system pick a free port, which is read back from the socket below.
    any.port = 0;
    ENetHost* server = enet_host_create(&any, 4, 1, 0, 0);
    ASSERT_NE(server, nullptr);
    ENetAddress bound{};
    enet_socket_get_address(server->socket, &bound);
    ConnectivityProbe probe("127.0.0.1:" + std::to_string(bound.port));
    double now = 0;
    const Result r = Drive(
        probe,
        [&] {
            ENetEvent e;
            while (enet_host_service(server, &e, 0) > 0)
                if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
        },
        now);
    EXPECT_EQ(r, Result::Reachable);
    EXPECT_LT(now, 2.0);
    enet_host_destroy(server);
}

TEST(ConnectivityProbe, NobodyListeningGivesUpAtItsTimeout) {
    ConnectivityProbe probe("127.0.0.1:9", 2.0);
    double now = 0;
    EXPECT_EQ(Drive(
                  probe, [] {}, now),
              Result::Unreachable);
    // Each pass adds 0.001, so the tolerance is about 50 polls around the 2000 expected.
    EXPECT_NEAR(now, 2.0, 0.05);
}

TEST(ConnectivityProbe, AnAddressItCannotUseIsUnreachableAtOnce) {
    // Names would need a lookup that stalls the frame; they are refused rather than resolved.
    for (const char* address :
         {"", "not an address", "127.0.0.1", "example.com:27450", "127.0.0.1:99999"}) {
        SCOPED_TRACE(address);
        ConnectivityProbe probe(address);
        EXPECT_EQ(probe.Poll(0.0), Result::Unreachable);
    }
}

}  // namespace
}  // namespace vorn
