#pragma once
// UTF-8 <-> UTF-16 for the places where stored formats count or hash UTF-16 code units
// (hashed keys, text-array headers, text lengths). Invalid UTF-8 reads as U+FFFD per bad byte
// sequence, and a lone surrogate writes as U+FFFD, so both directions are total.
#include <string>
#include <string_view>

namespace vorn {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
// Number of UTF-16 code units Utf8ToUtf16 would produce.
size_t Utf16Length(std::string_view utf8);

}  // namespace vorn
