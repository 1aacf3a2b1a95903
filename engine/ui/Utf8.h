#pragma once
// UTF-8 helpers for interface text. Malformed bytes decode as U+FFFD, never as a crash.
#include <string>
#include <string_view>

namespace vorn::utf8 {

std::u32string Decode(std::string_view text);
std::string Encode(std::u32string_view codepoints);
void Append(std::string& out, char32_t codepoint);
// Number of code points (malformed bytes count one each).
size_t Length(std::string_view text);
// The first `count` code points.
std::string Truncate(std::string_view text, size_t count);
// Drops the last code point.
void PopBack(std::string& text);

}  // namespace vorn::utf8
