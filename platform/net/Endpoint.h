#pragma once
// "HOST" or "HOST:PORT" as typed in settings and on command lines.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

struct Endpoint {
    std::string host;
    uint16_t port = 0;
    std::string ToString() const;
    bool operator==(const Endpoint&) const = default;

    // nullopt for an empty host, a host with characters no address has, or a port that is not
    // a number in 1..65535. Without a port, defaultPort is used.
    static std::optional<Endpoint> Parse(std::string_view text, uint16_t defaultPort);
};

}  // namespace vorn
