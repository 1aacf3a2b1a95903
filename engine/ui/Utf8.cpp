/*
 * Converts between UTF-8 bytes and code points. Decode, Length, Truncate and PopBack all step
 * through the text with Next, so they agree on where each code point starts, even in malformed
 * input. Encode builds on Append.
 */
#include "engine/ui/Utf8.h"

namespace vorn::utf8 {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at text[i], advancing i by the bytes used (at least one).
char32_t Next(std::string_view text, size_t& i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    // Smallest code point that needs this many bytes; it rejects overlong forms such as C0 80,
    // which would decode to 0.
    char32_t min = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    // i + extra is the index of the sequence's last byte, which must lie inside the text.
    if (i + extra >= text.size()) {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) {
            // Skips the lead byte alone, so the byte that broke the sequence is decoded afresh: E2
            // 41 42 gives U+FFFD, A, B.
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += extra + 1;
    // The whole sequence is already consumed, so a surrogate such as ED A0 80 becomes a single
    // U+FFFD.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
    return cp;
}

}  // namespace

std::u32string Decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) out.push_back(Next(text, i));
    return out;
}

void Append(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        // For example, U+20AC becomes E2 82 AC.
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
    size_t i = 0;
    for (size_t n = 0; n < count && i < text.size(); ++n) Next(text, i);
    return std::string(text.substr(0, i));
}

void PopBack(std::string& text) {
    if (text.empty()) return;
    // Walks from the front to find the last start: in 61 C3 A9 it is 1, leaving 61.
    size_t i = 0, last = 0;
    while (i < text.size()) {
        last = i;
        Next(text, i);
    }
    text.resize(last);
}

}  // namespace vorn::utf8
