#pragma once
// UTF-8 text: code points for the interface, UTF-16 code units for the stored formats that
// count or hash them (hashed keys, text-array headers). Invalid UTF-8 reads as U+FFFD for each
// maximal invalid subsequence and a lone surrogate writes as U+FFFD, so every call is total.
#include <string>
#include <string_view>

namespace vorn::utf8 {

std::u32string Decode(std::string_view text);
std::string Encode(std::u32string_view codepoints);
void Append(std::string& out, char32_t codepoint);
size_t Length(std::string_view text);  // code points
std::string Truncate(std::string_view text, size_t count);
void PopBack(std::string& text);

std::u16string ToUtf16(std::string_view text);
std::string FromUtf16(std::u16string_view units);
size_t Utf16Length(std::string_view text);  // code units ToUtf16 would produce

}  // namespace vorn::utf8
