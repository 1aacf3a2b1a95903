/*
 * Turns a tag into a 32-bit hash, with UTF-8 input converted to UTF-16 first.
 */
#include "core/HashedKey.h"

#include "engine/Utf8.h"

namespace vorn {

int32_t HashedKey::Hash(std::u16string_view tag) {
    // Unsigned arithmetic: the chains wrap modulo 2^32 by design.
    uint32_t h1 = 5381;
    uint32_t h2 = 5381;
    // Even positions feed h1 and odd ones h2: "abc" puts a and c in h1, b in h2.
    for (size_t i = 0; i < tag.size() && tag[i] != 0; i += 2) {
        h1 = (h1 * 33) ^ tag[i];
        if (i + 1 >= tag.size() || tag[i + 1] == 0) break;
        h2 = (h2 * 33) ^ tag[i + 1];
    }
    return int32_t(h1 + h2 * 1566083941u);
}

int32_t HashedKey::Hash(std::string_view tag) {
    return Hash(utf8::ToUtf16(tag));
}

}  // namespace vorn
