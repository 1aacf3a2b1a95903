/*
 * Converts between UTF-8, code points and UTF-16. Reading UTF-8 goes through Next, so counting,
 * cutting and decoding agree on where each code point starts, even in malformed text. Writing
 * UTF-8 goes through Append, which replaces values that cannot be encoded. Truncate and PopBack
 * cut the original bytes rather than re-encoding, so malformed bytes in the part they keep stay as
 * they were.
 */
#include "engine/Utf8.h"

#include <cstdint>

namespace vorn::utf8 {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at s[i] and advances i; malformed input yields U+FFFD and skips the
// longest invalid prefix (at least one byte).
char32_t Next(std::string_view s, size_t& i) {
    // char may be signed, so bytes are converted to unsigned before the range and mask tests.
    auto byte = [&](size_t k) { return uint8_t(s[k]); };
    uint8_t b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extra;
    char32_t cp;
    char32_t min;
    // The lead byte gives the number of continuation bytes and the first value bits. min is the
    // smallest value that needs this length, which exposes overlong forms: C0 80 decodes to 0,
    // below 0x80.
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        // A stray continuation byte or a lead of F8 and above is skipped alone.
        ++i;
        return kReplacement;
    }
    size_t k = i + 1;
    for (int n = 0; n < extra; ++n, ++k) {
        if (k >= s.size() || (byte(k) & 0xC0) != 0x80) {
            // Stops on the offending byte without consuming it: E2 82 41 gives one U+FFFD and then
            // "A".
            i = k;
            return kReplacement;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (byte(k) & 0x3F);
    }
    i = k;
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
    return cp;
}

}  // namespace

std::u32string Decode(std::string_view text) {
    std::u32string out;
    // A code point takes at least one byte, so the byte count is enough capacity.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) out.push_back(Next(text, i));
    return out;
}

void Append(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        // U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and the low six bits are 0x29.
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

std::string Encode(std::u32string_view codepoints) {
    std::string out;
    out.reserve(codepoints.size());
    for (char32_t cp : codepoints) Append(out, cp);
    return out;
}

size_t Length(std::string_view text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++n) Next(text, i);
    return n;
}

std::string Truncate(std::string_view text, size_t count) {
    // i ends on a code point boundary; a count beyond the text keeps all of it.
    size_t i = 0;
    for (size_t n = 0; n < count && i < text.size(); ++n) Next(text, i);
    return std::string(text.substr(0, i));
}

void PopBack(std::string& text) {
    if (text.empty()) return;
    // Walks from the front so the last boundary is the one Next would find; last holds the start
    // of the most recent code point.
    size_t i = 0, last = 0;
    while (i < text.size()) {
        last = i;
        Next(text, i);
    }
    text.resize(last);
}

std::u16string ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp = Next(text, i);
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600; its upper ten bits 0x3D give D83D and its lower ten bits
            // 0x200 give DE00.
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

std::string FromUtf16(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
            // The low half of the pair is already used, so the loop must skip it.
            ++i;
        }
        Append(out, cp);  // a lone surrogate becomes U+FFFD there
    }
    return out;
}

size_t Utf16Length(std::string_view text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size();) n += Next(text, i) >= 0x10000 ? 2 : 1;
    return n;
}

}  // namespace vorn::utf8
