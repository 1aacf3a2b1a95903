/*
 * One background thread polls the client-facing socket and a server-facing socket per client,
 * drops each datagram it reads or gives it a due time, and sends it from a queue ordered by that
 * time. While it runs, that thread alone touches the client map, the queue and the generator, so
 * they need no lock; the stop flag and the counters are atomic because other threads use them.
 * Destruction joins the thread before closing the sockets it polls.
 */
#pragma once
// A UDP relay on loopback that makes a link bad on purpose: every datagram is held for a delay
// with jitter, and some are dropped, in both directions. Clients talk to Port() instead of the
// server; each client gets its own socket towards the server, so the server sees one peer per
// client as usual.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <queue>
#include <random>
#include <thread>
#include <vector>

namespace vorn::bench {

class LossyRelay {
public:
    struct Link {
        double delayMs = 50;   // one way
        double jitterMs = 20;  // +- uniform
        double loss = 0.05;    // share of datagrams dropped
    };

    LossyRelay(uint16_t serverPort, Link link, uint32_t seed = 1)
        : link(link), rng(seed), serverPort(serverPort) {
        front = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a = Loopback(0);
        bind(front, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(front, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        // Started last, because Run() uses the front socket at once.
        worker = std::thread([this] { Run(); });
    }
    ~LossyRelay() {
        // Run() tests this once per round and polls for at most 5 ms, so the join is short;
        // datagrams still queued are discarded.
        stop = true;
        worker.join();
        close(front);
        for (auto& [key, s] : clients) close(s.back);
    }
    uint16_t Port() const { return port; }
    uint64_t dropped() const { return droppedCount; }
    uint64_t passed() const { return passedCount; }

private:
    using Clock = std::chrono::steady_clock;
    struct Pending {
        Clock::time_point due;
        int socket;
        sockaddr_in to;
        std::vector<uint8_t> bytes;
        // With std::greater this puts the earliest due time on top of the queue.
        bool operator>(const Pending& o) const { return due > o.due; }
    };
    struct Client {
        sockaddr_in address;
        int back = -1;  // towards the server
    };

    static sockaddr_in Loopback(uint16_t p) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(p);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }

    void Schedule(int socket, const sockaddr_in& to, const uint8_t* data, size_t size) {
        std::uniform_real_distribution<double> u(0.0, 1.0);
        // The draw lies in [0, 1), so a loss of 0 drops nothing and 1 drops everything.
        if (u(rng) < link.loss) {
            ++droppedCount;
            return;
        }
        // Counts datagrams accepted for delivery, before they are sent.
        ++passedCount;
        // With the defaults a draw of 0.25 gives 50 - 0.5 * 20 = 40 ms. Each datagram draws its
        // own jitter, so a later one can overtake an earlier one.
        const double ms = link.delayMs + (u(rng) * 2.0 - 1.0) * link.jitterMs;
        queue.push({Clock::now() + std::chrono::microseconds(int64_t(ms * 1000.0)), socket, to,
                    std::vector<uint8_t>(data, data + size)});
    }

    void Run() {
        std::vector<uint8_t> buffer(65536);
        while (!stop) {
            int timeout = 5;
            if (!queue.empty()) {
                auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(queue.top().due -
                                                                                  Clock::now());
                // An overdue datagram gives 0 and one due in 30 ms gives 5, which keeps the stop
                // flag checked often.
                timeout = std::clamp(int(wait.count()), 0, 5);
            }
            std::vector<pollfd> fds{{front, POLLIN, 0}};
            // Runs parallel to fds; entry 0 is a placeholder for the front socket, which has no
            // client.
            std::vector<uint64_t> keys{0};
            for (auto& [key, c] : clients) {
                fds.push_back({c.back, POLLIN, 0});
                keys.push_back(key);
            }
            poll(fds.data(), fds.size(), timeout);
            for (size_t i = 0; i < fds.size(); ++i) {
                if (!(fds[i].revents & POLLIN)) continue;
                sockaddr_in from{};
                socklen_t len = sizeof from;
                ssize_t n = recvfrom(fds[i].fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &len);
                if (n <= 0) continue;
                if (i == 0) {
                    // The 32-bit address sits above the 16-bit port, so each sender's pair has a
                    // distinct key. Both stay in network byte order, as the key is only compared.
                    const uint64_t key = (uint64_t(from.sin_addr.s_addr) << 16) | from.sin_port;
                    auto it = clients.find(key);
                    if (it == clients.end()) {
                        Client c;
                        c.address = from;
                        c.back = socket(AF_INET, SOCK_DGRAM, 0);
                        sockaddr_in any = Loopback(0);
                        bind(c.back, reinterpret_cast<sockaddr*>(&any), sizeof any);
                        // The new socket joins the poll set in the next round, when fds is
                        // rebuilt.
                        it = clients.emplace(key, c).first;
                    }
                    Schedule(it->second.back, Loopback(serverPort), buffer.data(), size_t(n));
                } else {
                    const Client& c = clients[keys[i]];
                    // Replies leave through the front socket, so the client sees them come from
                    // the port it sent to.
                    Schedule(front, c.address, buffer.data(), size_t(n));
                }
            }
            const auto now = Clock::now();
            while (!queue.empty() && queue.top().due <= now) {
                // A reference into the queue, so the pop has to come after the send.
                const Pending& p = queue.top();
                sendto(p.socket, p.bytes.data(), p.bytes.size(), 0,
                       reinterpret_cast<const sockaddr*>(&p.to), sizeof p.to);
                queue.pop();
            }
        }
    }

    Link link;
    std::mt19937 rng;
    uint16_t serverPort;
    uint16_t port = 0;
    int front = -1;
    std::map<uint64_t, Client> clients;
    std::priority_queue<Pending, std::vector<Pending>, std::greater<>> queue;
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> droppedCount{0}, passedCount{0};
    std::thread worker;
};

}  // namespace vorn::bench
