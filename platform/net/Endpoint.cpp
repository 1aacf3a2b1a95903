/*
 * Turns typed host and port text into a checked Endpoint and back; Parse trims blanks, splits off
 * the port, then checks both halves.
 */
#include "platform/net/Endpoint.h"

#include <fmt/format.h>

#include <cctype>

namespace vorn {

std::string Endpoint::ToString() const {
    return fmt::format("{}:{}", host, port);
}

std::optional<Endpoint> Endpoint::Parse(std::string_view text, uint16_t defaultPort) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    Endpoint e;
    e.port = defaultPort;
    std::string_view host = text;
    // The last colon splits, so "a:1:2" gives the host "a:1", which the character check below
    // refuses.
    auto colon = text.rfind(':');
    if (colon != std::string_view::npos) {
        host = text.substr(0, colon);
        std::string_view digits = text.substr(colon + 1);
        // Five digits at most keep the value at or below 99999, so uint32_t cannot overflow before
        // the range check.
        if (digits.empty() || digits.size() > 5) return std::nullopt;
        uint32_t port = 0;
        for (char c : digits) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
            port = port * 10 + static_cast<uint32_t>(c - '0');
        }
        if (port == 0 || port > 65535) return std::nullopt;
        e.port = static_cast<uint16_t>(port);
    }
    if (host.empty() || host.size() > 253) return std::nullopt;
    for (char c : host) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-')
            return std::nullopt;
    }
    // Reached with 0 only when no port was typed and defaultPort is 0.
    if (e.port == 0) return std::nullopt;
    e.host = std::string(host);
    return e;
}

}  // namespace vorn
