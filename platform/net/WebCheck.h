#pragma once
// One small web request that tells whether the internet can be reached: a non-blocking TCP
// connection to a numeric address (no name lookup, which would block), "HEAD / HTTP/1.0", and
// any HTTP status line back. Poll() from the frame loop until it is done; it never blocks and
// gives up after its timeout.
#include <string>

namespace vorn {

class WebCheck {
public:
    enum class Result { Pending, Reachable, Unreachable };

    // address: "IPv4:port". A malformed address is Unreachable at once.
    WebCheck(const std::string& address, double timeoutSeconds);
    ~WebCheck();
    WebCheck(const WebCheck&) = delete;
    WebCheck& operator=(const WebCheck&) = delete;

    // Advances the request; `now` is any monotonic clock in seconds.
    Result Poll(double now);

private:
    void Close();
    int fd = -1;
    bool sent = false;
    double deadline = -1;
    double timeout;
    Result result = Result::Pending;
    std::string reply;
};

}  // namespace vorn
