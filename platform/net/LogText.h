#pragma once
// Log lines that quote what a peer sent (names, reasons, keys) pass through here, so a name with
// a line break or terminal escape cannot forge or garble lines of the log.
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <utility>

#include "engine/Log.h"

namespace vorn::net {

// Control characters (and DEL) become '?'; everything else is kept as it is.
inline std::string Printable(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = '?';
    }
    return out;
}

template <typename... Args>
void LogPeerText(LogLevel level, fmt::format_string<Args...> f, Args&&... args) {
    Log::Write(level, Printable(fmt::format(f, std::forward<Args>(args)...)));
}

}  // namespace vorn::net
