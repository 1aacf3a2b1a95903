#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

std::string Base64Encode(std::span<const uint8_t> bytes);
// nullopt for a character outside the alphabet, bad padding or a length that is not a multiple
// of 4.
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);
// Upper bound of the decoded size, without decoding; lets callers refuse oversized input early.
inline size_t Base64DecodedSizeBound(size_t textLength) {
    return textLength / 4 * 3;
}

}  // namespace vorn
