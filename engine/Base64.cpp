/*
 * Converts bytes to Base64 text and back, packing three bytes or four characters at a time into
 * one 24-bit integer. The encoder indexes the alphabet string directly, while the decoder looks
 * characters up in a reverse table computed from that same string at compile time, so both
 * directions follow one definition.
 */
#include "engine/Base64.h"

#include <array>

namespace vorn {
namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every byte outside the alphabet maps to -1, "=" included, which the decoder handles before its
// lookup. The uint8_t cast keeps the index non-negative where char is signed.
constexpr std::array<int8_t, 256> MakeDecodeTable() {
    std::array<int8_t, 256> t{};
    for (auto& v : t) v = -1;
    for (int i = 0; i < 64; ++i) t[uint8_t(kAlphabet[i])] = int8_t(i);
    return t;
}
constexpr auto kDecode = MakeDecodeTable();
}  // namespace

std::string Base64Encode(std::span<const uint8_t> in) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters, and empty input
    // gives none.
    out.resize((in.size() + 2) / 3 * 4);
    size_t o = 0, i = 0;
    for (; i + 3 <= in.size(); i += 3) {
        uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        out[o++] = kAlphabet[(v >> 18) & 63];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = kAlphabet[(v >> 6) & 63];
        out[o++] = kAlphabet[v & 63];
    }
    size_t rest = in.size() - i;
    if (rest) {
        uint32_t v = uint32_t(in[i]) << 16;
        if (rest == 2) v |= uint32_t(in[i + 1]) << 8;
        out[o++] = kAlphabet[(v >> 18) & 63];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out[o++] = '=';
    }
    return out;
}

std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int pad = 0;
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            char c = text[i + k];
            int d;
            if (c == '=') {
                // Padding only in the last quartet, only in its final one or two places.
                if (!last || k < 2) return std::nullopt;
                ++pad;
                d = 0;
            } else {
                // Once padding has begun, only more padding may follow: "QQ=A" is refused here.
                if (pad) return std::nullopt;
                d = kDecode[uint8_t(c)];
                if (d < 0) return std::nullopt;
            }
            v = (v << 6) | uint32_t(d);
        }
        // For "QQ==", Q is 16, so v is 0x410000; pad is 2 and only the byte 0x41 comes out.
        out.push_back(uint8_t(v >> 16));
        if (pad < 2) out.push_back(uint8_t(v >> 8));
        if (pad < 1) out.push_back(uint8_t(v));
    }
    return out;
}

}  // namespace vorn
