#include "engine/render/FastPng.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "engine/render/FastPngDeflate.h"
#include "engine/render/Texture2D.h"

namespace vorn {
namespace {

constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// PNG integers are stored most significant byte first, whatever the byte order of the machine.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    out.insert(out.end(), b, b + 4);
}

uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size) {
    Put32(out, uint32_t(size));
    // The checksum covers the type and the data but not the length, so its start is taken after
    // the length is written.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    Put32(out, libdeflate_crc32(0, out.data() + start, out.size() - start));
}

struct CompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Picks whichever of left (a), above (b) and upper left (c) is nearest to a + b - c. For 10, 20,
// 12 the estimate is 18 and the distances are 8, 2 and 6, so b is taken. Ties must go to a, then
// b, then c, as the PNG standard fixes, or decoded rows would differ from what the encoder meant.
uint8_t Paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

// [lo, hi) of the bytes of a row that are not zero; lo == hi when all are.
void NonZeroSpan(const uint8_t* row, size_t n, size_t& lo, size_t& hi) {
    size_t a = 0;
    while (a + 8 <= n) {
        uint64_t w;
        std::memcpy(&w, row + a, 8);
        if (w) break;
        a += 8;
    }
    while (a < n && !row[a]) ++a;
    if (a == n) {
        lo = hi = 0;
        return;
    }
    size_t b = n;
    while (b >= a + 8) {
        uint64_t w;
        std::memcpy(&w, row + b - 8, 8);
        if (w) break;
        b -= 8;
    }
    while (b > a && !row[b - 1]) --b;
    lo = a, hi = b;
}

// The sum of the bytes read as signed magnitudes.
uint32_t Cost(const uint8_t* out, size_t n) {
    uint32_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum += uint32_t(std::abs(int(int8_t(out[i]))));
    return sum;
}

}  // namespace

std::vector<uint8_t> FastPng::Encode(int width, int height, std::span<const Color32> pixels,
                                     int level, bool bottomRowFirst) {
    if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height)) return {};
    const size_t stride = size_t(width) * 4;
    const size_t rowBytes = stride + 1;
    std::vector<uint8_t> raw(rowBytes * size_t(height));
    const uint8_t* src = reinterpret_cast<const uint8_t*>(pixels.data());
    auto fileRow = [&](int y) -> const uint8_t* {
        int row = bottomRowFirst ? height - 1 - y : y;
        return src + stride * size_t(row);
    };
    // Average and Paeth buy nothing on painted layers (flat inks, soft edges) and cost several
    // times more to undo, which every remote car pays, so rows choose between none, sub and up.
    // Only the part of a row between its own and the row above's outermost painted bytes is
    // filtered: outside it every filter gives zeros. The loops have no branches inside so the
    // compiler turns them into vector code.
    std::vector<uint8_t> sub(stride), up(stride);
    size_t prevLo = 0, prevHi = 0;
    const uint8_t* prev = nullptr;
    for (int y = 0; y < height; ++y) {
        const uint8_t* cur = fileRow(y);
        size_t curLo = 0, curHi = 0;
        NonZeroSpan(cur, stride, curLo, curHi);
        uint8_t* dst = raw.data() + rowBytes * size_t(y);
        size_t lo = curLo, hi = curHi;
        if (prevHi > prevLo) {
            lo = hi > lo ? std::min(lo, prevLo) : prevLo;
            hi = std::max(hi, prevHi);
        }
        if (hi <= lo) {
            std::memset(dst, 0, rowBytes);
        } else {
            hi = std::min(stride, hi + 4);
            const size_t n = hi - lo;
            for (size_t i = lo; i < std::min(hi, size_t(4)); ++i) sub[i] = cur[i];
            for (size_t i = std::max(lo, size_t(4)); i < hi; ++i)
                sub[i] = uint8_t(cur[i] - cur[i - 4]);
            if (prev)
                for (size_t i = lo; i < hi; ++i) up[i] = uint8_t(cur[i] - prev[i]);
            else
                std::memcpy(up.data() + lo, cur + lo, n);
            // The filter whose bytes, read as signed, sum the smallest: the usual cheap guess
            // at what deflates best.
            const uint32_t costNone = Cost(cur + lo, n), costSub = Cost(sub.data() + lo, n),
                           costUp = Cost(up.data() + lo, n);
            const uint8_t* chosen = cur;
            dst[0] = 0;
            if (costSub < costNone && costSub <= costUp)
                dst[0] = 1, chosen = sub.data();
            else if (costUp < costNone)
                dst[0] = 2, chosen = up.data();
            std::memset(dst + 1, 0, lo);
            std::memcpy(dst + 1 + lo, chosen + lo, n);
            std::memset(dst + 1 + hi, 0, stride - hi);
        }
        prev = cur, prevLo = curLo, prevHi = curHi;
    }
    // Our own writer for the everyday levels: a mostly transparent layer costs it its painted
    // part. libdeflate's slow exhaustive levels are kept for squeezing the last bytes.
    std::vector<uint8_t> idat;
    if (level <= 9) idat = fastpng::ZlibCompressRuns(raw, std::max(level, 1));
    if (idat.empty()) {
        std::unique_ptr<libdeflate_compressor, CompressorFree> c(
            libdeflate_alloc_compressor(std::clamp(level, 1, 12)));
        if (!c) return {};
        idat.resize(libdeflate_zlib_compress_bound(c.get(), raw.size()));
        size_t n =
            libdeflate_zlib_compress(c.get(), raw.data(), raw.size(), idat.data(), idat.size());
        if (n == 0) return {};
        idat.resize(n);
    }

    std::vector<uint8_t> out;
    out.reserve(idat.size() + 64);
    out.insert(out.end(), std::begin(kSignature), std::end(kSignature));
    std::vector<uint8_t> ihdr;
    Put32(ihdr, uint32_t(width));
    Put32(ihdr, uint32_t(height));
    ihdr.insert(ihdr.end(),
                {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, adaptive filters, no interlace
    PutChunk(out, "IHDR", ihdr.data(), ihdr.size());
    PutChunk(out, "IDAT", idat.data(), idat.size());
    PutChunk(out, "IEND", nullptr, 0);
    return out;
}

namespace {

// The decoder over a destination: target(width, height) gives width * height pixels to write
// (null: out of memory), called only once the file has passed every check up to the pixels.
template <typename Target>
std::optional<PngDecodeResult> DecodeInto(std::span<const uint8_t> bytes, const PngLimits& limits,
                                          bool bottomRowFirst, Target&& target) {
    auto fail = [](const char* why) {
        PngDecodeResult r;
        r.error = why;
        return std::optional<PngDecodeResult>(std::move(r));
    };
    // Signature, then IHDR as the first chunk (13 bytes of data).
    if (bytes.size() < 8 + 25 || std::memcmp(bytes.data(), kSignature, 8) != 0) return std::nullopt;
    const uint8_t* h = bytes.data() + 8;
    if (Get32(h) != 13 || std::memcmp(h + 4, "IHDR", 4) != 0) return std::nullopt;
    const uint32_t w = Get32(h + 8), ht = Get32(h + 12);
    if (h[16] != 8 || h[17] != 6 || h[18] != 0 || h[19] != 0 || h[20] != 0) return std::nullopt;
    if (libdeflate_crc32(0, h + 4, 17) != Get32(h + 21)) return fail("corrupt PNG header");
    if (w == 0 || ht == 0) return fail("PNG of zero size");
    if (w > uint32_t(limits.maxWidth) || ht > uint32_t(limits.maxHeight) ||
        uint64_t(w) * ht * 4 > limits.maxDecodedBytes)
        return fail("PNG is larger than allowed");
    const size_t stride = size_t(w) * 4, rowBytes = stride + 1;
    const size_t rawSize = rowBytes * ht;

    // The image data, joined; every chunk's length is checked against what is left.
    std::vector<uint8_t> idat;
    size_t pos = 8 + 25, chunks = 1, other = 0;
    bool ended = false;
    while (pos + 12 <= bytes.size()) {
        const uint8_t* p = bytes.data() + pos;
        const uint32_t len = Get32(p);
        if (len > bytes.size() - pos - 12) return fail("truncated PNG chunk");
        if (++chunks > limits.maxChunks) return fail("too many PNG chunks");
        if (libdeflate_crc32(0, p + 4, size_t(len) + 4) != Get32(p + 8 + len))
            return fail("corrupt PNG chunk");
        if (std::memcmp(p + 4, "IDAT", 4) == 0) {
            // Deflate never needs more than a few bytes per 32 KiB block above the data itself.
            if (idat.size() + len > rawSize + rawSize / 1000 + 1024)
                return fail("PNG image data is too long");
            idat.insert(idat.end(), p + 8, p + 8 + len);
        } else if (std::memcmp(p + 4, "IEND", 4) == 0) {
            ended = true;
            break;
        } else {
            // Critical chunks other than these (a palette) are not this subset's; ancillary
            // ones are skipped within the limits.
            if (!(p[4] & 0x20)) return std::nullopt;
            other += len;
            if (len > limits.maxChunkBytes || other > limits.maxOtherBytes)
                return fail("PNG chunk is larger than allowed");
        }
        pos += 12 + size_t(len);
    }
    if (!ended) return fail("truncated PNG");
    if (idat.empty()) return fail("PNG without image data");

    // Every byte is written by the inflate, which must fill it exactly.
    std::unique_ptr<uint8_t[]> raw(new (std::nothrow) uint8_t[rawSize]);
    if (!raw) return fail("out of memory");
    std::unique_ptr<libdeflate_decompressor, DecompressorFree> d(libdeflate_alloc_decompressor());
    if (!d) return fail("out of memory");
    size_t used = 0, got = 0;
    // The stream must fill the image exactly and end where the image data ends.
    if (libdeflate_zlib_decompress_ex(d.get(), idat.data(), idat.size(), raw.get(), rawSize, &used,
                                      &got) != LIBDEFLATE_SUCCESS ||
        got != rawSize || used != idat.size())
        return fail("corrupt PNG image data");

    Color32* pixels = target(int(w), int(ht));
    if (!pixels) return fail("out of memory");
    uint8_t* out = reinterpret_cast<uint8_t*>(pixels);
    const uint8_t* prev = nullptr;
    for (uint32_t y = 0; y < ht; ++y) {
        const uint8_t* in = raw.get() + rowBytes * y;
        const uint32_t row = bottomRowFirst ? ht - 1 - y : y;
        uint8_t* cur = out + stride * row;
        const uint8_t type = in[0];
        ++in;
        switch (type) {
            case 0:
                std::memcpy(cur, in, stride);
                break;
            case 1: {
                // Each pixel adds the one before it: four bytes at a time, without carries
                // between them.
                uint32_t left = 0;
                for (size_t i = 0; i < stride; i += 4) {
                    uint32_t d;
                    std::memcpy(&d, in + i, 4);
                    left = ((d & 0x7f7f7f7fu) + (left & 0x7f7f7f7fu)) ^ ((d ^ left) & 0x80808080u);
                    std::memcpy(cur + i, &left, 4);
                }
                break;
            }
            case 2:
                if (prev)
                    for (size_t i = 0; i < stride; ++i) cur[i] = uint8_t(in[i] + prev[i]);
                else
                    std::memcpy(cur, in, stride);
                break;
            case 3:
                for (size_t i = 0; i < stride; ++i)
                    cur[i] =
                        uint8_t(in[i] + ((i >= 4 ? cur[i - 4] : 0) + (prev ? prev[i] : 0)) / 2);
                break;
            case 4:
                for (size_t i = 0; i < stride; ++i)
                    cur[i] = uint8_t(in[i] + Paeth(i >= 4 ? cur[i - 4] : 0, prev ? prev[i] : 0,
                                                   (prev && i >= 4) ? prev[i - 4] : 0));
                break;
            default:
                return fail("corrupt PNG row filter");
        }
        prev = cur;
    }
    return PngDecodeResult{};
}

}  // namespace

std::optional<PngDecodeResult> FastPng::TryDecode(std::span<const uint8_t> bytes,
                                                  const PngLimits& limits, bool bottomRowFirst) {
    PngImage image;
    auto r = DecodeInto(bytes, limits, bottomRowFirst, [&](int w, int h) {
        image.width = w;
        image.height = h;
        image.pixels.resize(size_t(w) * size_t(h));
        return image.pixels.data();
    });
    if (r && r->error.empty()) r->image = std::move(image);
    return r;
}

std::optional<PngDecodeResult> FastPng::TryDecodeInto(std::span<const uint8_t> bytes,
                                                      const PngLimits& limits, bool bottomRowFirst,
                                                      Texture2D& texture) {
    return DecodeInto(bytes, limits, bottomRowFirst, [&](int w, int h) {
        texture.Reinitialize(w, h, TextureFormat::RGBA32, texture.mipChain());
        return texture.MutablePixels();
    });
}

}  // namespace vorn
