#pragma once
// The preference key for values that should not be readable in the store: the decimal text of a
// signed 32-bit hash of a readable tag ("abc" -> "1099313834").
//
// The hash runs over the tag's UTF-16 code units, two interleaved djb2 chains joined with a
// fixed multiplier; stored keys depend on it bit for bit, so it must never change.
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

class HashedKey {
public:
    explicit HashedKey(std::string_view tag) : value(Hash(tag)) {}

    int32_t Value() const { return value; }
    std::string ToString() const { return std::to_string(value); }
    operator std::string() const { return ToString(); }

    // Tag given as UTF-8.
    static int32_t Hash(std::string_view tag);
    static int32_t Hash(std::u16string_view tag);
    // The key text for a tag.
    static std::string Of(std::string_view tag) { return HashedKey(tag).ToString(); }

private:
    int32_t value;
};

}  // namespace vorn
