#pragma once
// Tells whether our room server can be reached: an ENet connection attempt to "IPv4:PORT" (or
// "localhost:PORT"), answered by the server's handshake. Poll() from the frame loop; it never
// blocks and gives up after its timeout. Host names other than localhost are refused (logged)
// rather than looked up, because a name lookup would stall the frame.
#include <memory>
#include <string>

#include "platform/net/WebCheck.h"

namespace vorn {

class ConnectivityProbe {
public:
    using Result = WebCheck::Result;
    static constexpr double DEFAULT_TIMEOUT_SECONDS = 2.0;

    ConnectivityProbe(const std::string& address, double timeoutSeconds = DEFAULT_TIMEOUT_SECONDS);
    ~ConnectivityProbe();
    ConnectivityProbe(const ConnectivityProbe&) = delete;
    ConnectivityProbe& operator=(const ConnectivityProbe&) = delete;

    // `now` is any monotonic clock in seconds.
    Result Poll(double now);

private:
    struct State;
    std::unique_ptr<State> st;
    double timeout;
    double deadline = -1;
    Result result = Result::Pending;
};

}  // namespace vorn
