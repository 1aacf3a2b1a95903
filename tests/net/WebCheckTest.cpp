/*
 * Runs WebCheck against sockets on loopback and expects Reachable only for an HTTP answer. Time is
 * passed into Poll, so a timeout can be tested without waiting for it, while real sleeps between
 * polls give the kernel and the server thread a chance to act. The local server answers from its
 * own thread because the test thread is busy polling.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/net/WebCheck.h"

namespace vorn {
namespace {

using Result = WebCheck::Result;

// Polls as the frame loop would, a millisecond apart, on a fake clock; gives up after `limit`.
Result Drive(WebCheck& check, double limit = 5.0) {
    double now = 0;
    Result r = Result::Pending;
    // Returns Pending if the limit runs out first. Each step adds 0.001 to the clock after a sleep
    // of at least a millisecond, so the default limit allows about 5000 polls.
    while ((r = check.Poll(now)) == Result::Pending && now < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        now += 0.001;
    }
    return r;
}

// A one-shot local server on a free port that answers the first connection with `reply`.
struct LocalServer {
    int fd = -1;
    int port = 0;
    std::thread worker;
    explicit LocalServer(std::string reply) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0, so bind takes a free one and getsockname reports which.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        ::listen(fd, 1);
        // The socket already listens here, so a client may connect as soon as the constructor
        // returns, even before accept runs.
        worker = std::thread([this, reply] {
            int c = ::accept(fd, nullptr, nullptr);
            // Taken when the destructor shuts the socket down before anyone connected.
            if (c < 0) return;
            char buf[128];
            (void)::recv(c, buf, sizeof buf, 0);
            // An empty reply goes straight to close. MSG_NOSIGNAL turns a client that already left
            // into an error instead of a SIGPIPE that would end the test program.
            if (!reply.empty()) (void)::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(c);
        });
    }
    ~LocalServer() {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
        // Has to follow the shutdown, which on Linux wakes a blocked accept; joining first could
        // wait forever.
        worker.join();
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port); }
};

TEST(WebCheck, AMalformedAddressIsUnreachableAtOnce) {
    // In turn: empty, no port, empty port, a port above 65535, a host name and a port that is not
    // a number.
    for (const char* address :
         {"", "1.1.1.1", "1.1.1.1:", "1.1.1.1:99999", "example.org:80", "1.1.1.1:http"}) {
        WebCheck check(address, 5.0);
        EXPECT_EQ(check.Poll(0.0), Result::Unreachable) << address;
    }
}

TEST(WebCheck, AnHttpAnswerMeansReachableAndAnythingElseDoesNot) {
    {
        LocalServer server("HTTP/1.0 200 OK\r\n\r\n");
        WebCheck check(server.Address(), 5.0);
        EXPECT_EQ(Drive(check), Result::Reachable);
    }
    {
        LocalServer server("SSH-2.0-nope\r\n");
        WebCheck check(server.Address(), 5.0);
        EXPECT_EQ(Drive(check), Result::Unreachable);
    }
    {
        LocalServer server("");  // closes without a word
        WebCheck check(server.Address(), 5.0);
        EXPECT_EQ(Drive(check), Result::Unreachable);
    }
}

TEST(WebCheck, ARefusedConnectionIsUnreachable) {
    int port = 0;
    {
        LocalServer probe("");  // find a free port, then let it go
        port = probe.port;
        // Connects once so that the worker's accept returns. After this block nothing listens on
        // the port.
        WebCheck unblock(probe.Address(), 1.0);
        Drive(unblock, 1.0);
    }
    WebCheck check("127.0.0.1:" + std::to_string(port), 5.0);
    EXPECT_EQ(Drive(check), Result::Unreachable);
}

TEST(WebCheck, GivesUpAfterItsTimeout) {
    // A server that accepts and never answers.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::listen(fd, 1);
    // The kernel completes the connection from the listen queue although accept is never called,
    // so only the answer is missing. With a timeout of 2.0, the poll at 1.0 is still inside it and
    // the one at 2.5 is past it.
    WebCheck check("127.0.0.1:" + std::to_string(ntohs(a.sin_port)), 2.0);
    EXPECT_EQ(check.Poll(0.0), Result::Pending);
    EXPECT_EQ(check.Poll(1.0), Result::Pending);
    EXPECT_EQ(check.Poll(2.5), Result::Unreachable);
    ::close(fd);
}

}  // namespace
}  // namespace vorn
