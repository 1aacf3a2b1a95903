#include <gtest/gtest.h>

#include "core/HashedKey.h"

namespace vorn {
namespace {

struct HashCase {
    const char* tag;
    size_t length;  // bytes, so tags may hold a NUL
    int32_t hash;
};

TEST(HashedKey, HashesTheTagsUtf16UnitsInTwoChains) {
    const HashCase cases[] = {
        {"abc", 3, 1099313834},
        {"", 0, 371857150},
        {"a", 1, 372029373},                  // odd length: the second chain never moves
        {"all_inclusive", 13, -757041392},    // negative hashes keep their sign in the key
        {"\xC3\xA9", 2, 372029253},           // "é" is one unit, 0xE9
        {"\xF0\x9F\x98\x80", 4, 1126268081},  // an emoji is a surrogate pair: two units
        {"ab\0cd", 5, 1093630535},            // hashing stops at a NUL unit
    };
    for (const auto& c : cases) {
        std::string_view tag(c.tag, c.length);
        SCOPED_TRACE(std::string(tag));
        EXPECT_EQ(HashedKey::Hash(tag), c.hash);
        EXPECT_EQ(HashedKey::Of(tag), std::to_string(c.hash));
    }
}

TEST(HashedKey, Utf16AndUtf8FormsOfATagGiveTheSameKey) {
    EXPECT_EQ(HashedKey::Hash(std::u16string_view(u"Grüße 😀")),
              HashedKey::Hash(std::string_view("Grüße 😀")));
    EXPECT_EQ(std::string(HashedKey("abc")), "1099313834");
}

}  // namespace
}  // namespace vorn
