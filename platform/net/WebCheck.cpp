/*
 * Tests reachability with one bare HTTP exchange spread over many calls. The constructor parses
 * the address and starts a non-blocking connect; Poll then sends the request once the socket is
 * writable and gathers the reply until five bytes decide. The first result other than Pending is
 * final, and by then the socket is closed.
 */
#include "platform/net/WebCheck.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace vorn {

WebCheck::WebCheck(const std::string& address, double timeoutSeconds) : timeout(timeoutSeconds) {
    const size_t colon = address.rfind(':');
    int port = 0;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    if (colon == std::string::npos ||
        std::from_chars(address.data() + colon + 1, address.data() + address.size(), port).ec !=
            std::errc() ||
        port <= 0 || port > 65535 ||
        inet_pton(AF_INET, address.substr(0, colon).c_str(), &to.sin_addr) != 1) {
        result = Result::Unreachable;
        return;
    }
    to.sin_port = htons(uint16_t(port));
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0 ||
        (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
        Close();
        result = Result::Unreachable;
    }
}

WebCheck::~WebCheck() {
    Close();
}

void WebCheck::Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

WebCheck::Result WebCheck::Poll(double now) {
    if (result != Result::Pending) return result;
    // The time limit starts at the first Poll, not in the constructor: with a timeout of 5 and a
    // first call at 12.0, calls after 17.0 give up.
    if (deadline < 0) deadline = now + timeout;
    if (now > deadline) {
        Close();
        return result = Result::Unreachable;
    }
    if (!sent) {
        // Connected once the socket turns writable without a pending error.
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 0) <= 0) return result;
        int error = 0;
        socklen_t len = sizeof error;
        static constexpr char kRequest[] = "HEAD / HTTP/1.0\r\n\r\n";
        // The 19 bytes must leave in one send, since no count of sent bytes is kept to resume
        // from. MSG_NOSIGNAL makes a closed peer an error instead of a SIGPIPE.
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0 ||
            ::send(fd, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL) !=
                ssize_t(sizeof kRequest - 1)) {
            Close();
            return result = Result::Unreachable;
        }
        sent = true;
    }
    char buf[256];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n > 0) {
        reply.append(buf, size_t(n));
        if (reply.size() >= 5) {
            Close();
            return result =
                       reply.compare(0, 5, "HTTP/") == 0 ? Result::Reachable : Result::Unreachable;
        }
        return result;
    }
    // Zero means the peer closed before five bytes came; EAGAIN only means nothing has arrived
    // yet.
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
        Close();
        return result = Result::Unreachable;
    }
    return result;
}

}  // namespace vorn
