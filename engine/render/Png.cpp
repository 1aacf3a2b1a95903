/*
 * Decodes PNG bytes to RGBA8 pixels and encodes them back, returning failures as values. Decode
 * reads the header, applies the size limits, test-inflates the image data, and only then lets
 * libpng fill the pixels. Encode either runs libpng or, for large unfiltered images, deflates four
 * pieces on threads and assembles the file by hand. libpng errors jump back into DecodeRaw or
 * EncodeRaw, which return false, and the calling frame then frees the libpng structs. That is why
 * the job structs carry pointers to vectors that the caller owns.
 */
#include "engine/render/Png.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

namespace vorn {
namespace {

// libpng reports errors by longjmp. Everything that lives across the setjmp below is either
// trivially destructible or owned by the caller's frame, so no destructor is skipped.
struct ErrorState {
    // Starts empty, which lets Decode tell a reported error from a failure without text.
    char message[200] = {};
};

// libpng requires that an error handler does not return. The message is copied first, then the
// jump lands in the setjmp of DecodeRaw or EncodeRaw.
void OnError(png_structp png, png_const_charp msg) {
    auto* st = static_cast<ErrorState*>(png_get_error_ptr(png));
    if (st) std::snprintf(st->message, sizeof st->message, "%s", msg ? msg : "PNG error");
    png_longjmp(png, 1);
}

// Passing an empty handler keeps libpng from printing warnings to stderr, as its default handler
// does.
void OnWarning(png_structp, png_const_charp) {}

// Leaves by the same jump as OnError, for checks made in DecodeRaw itself. It may only be called
// while that function's setjmp is active.
void Fail(png_structp png, ErrorState* st, const char* msg) {
    std::snprintf(st->message, sizeof st->message, "%s", msg);
    png_longjmp(png, 1);
}

struct ReadSource {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

void ReadData(png_structp png, png_bytep out, size_t length) {
    auto* src = static_cast<ReadSource*>(png_get_io_ptr(png));
    // pos never passes size, so the subtraction cannot wrap, whereas pos + length could. png_error
    // does not return, so the copy runs only when enough bytes remain.
    if (length > src->size - src->pos) png_error(png, "file is truncated");
    std::memcpy(out, src->data + src->pos, length);
    src->pos += length;
}

struct DecodeJob {
    ReadSource source;
    const PngLimits* limits;
    bool bottomRowFirst;
    PngImage* image;
    std::vector<png_bytep>* rows;
    ErrorState* error;
};

// Returns false when setjmp returns a second time, after an error. A bad_alloc from the two resize
// calls passes to Decode instead, without crossing any libpng frame.
bool DecodeRaw(png_structp png, png_infop info, DecodeJob* job) {
    if (setjmp(png_jmpbuf(png))) return false;

    png_set_read_fn(png, &job->source, ReadData);
    // Raising the limits to at least 1 keeps a negative int from becoming a huge unsigned limit.
    png_set_user_limits(png, png_uint_32(std::max(job->limits->maxWidth, 1)),
                        png_uint_32(std::max(job->limits->maxHeight, 1)));
    png_set_chunk_malloc_max(png, job->limits->maxChunkBytes);
    // Caps how many ancillary chunks libpng keeps, next to the cap on the size of a single one.
    png_set_chunk_cache_max(png, 256);

    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colorType, &interlace, nullptr, nullptr);
    if (w == 0 || h == 0) Fail(png, job->error, "image has no pixels");
    if (w > png_uint_32(job->limits->maxWidth) || h > png_uint_32(job->limits->maxHeight))
        Fail(png, job->error, "declared size is above the limit");
    // Computed in 64 bits because the product can exceed 32. With the default limits 4096 x 4096 x
    // 4 = 67108864 is exactly the budget and still passes.
    if (uint64_t(w) * uint64_t(h) * 4u > uint64_t(job->limits->maxDecodedBytes))
        Fail(png, job->error, "decoded image would exceed the memory budget");

    // The following calls turn every format into four bytes per pixel. A palette image without
    // tRNS becomes RGB and then gets a filler alpha of 0xff; with tRNS the alpha comes from that
    // chunk, so the filler is skipped.
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (hasTrns) png_set_tRNS_to_alpha(png);
    // Keeps just the high byte of each sample: 0x12ff becomes 0x12.
    if (depth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !hasTrns)
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // The transforms have to be requested before this call, which updates the row size to that of
    // the converted output.
    png_read_update_info(png, info);
    // Rows are decoded straight into the pixel array, so a row of any other length would not line
    // up with it.
    if (png_get_rowbytes(png, info) != size_t(w) * 4) Fail(png, job->error, "unsupported layout");

    PngImage* img = job->image;
    img->width = int(w);
    img->height = int(h);
    img->pixels.resize(size_t(w) * size_t(h));
    job->rows->resize(h);
    for (png_uint_32 y = 0; y < h; ++y) {
        // With h = 3 and bottomRowFirst, file row 0 is written to image row 2 and file row 2 to
        // image row 0. The flip costs no extra copy.
        png_uint_32 row = job->bottomRowFirst ? h - 1 - y : y;
        (*job->rows)[y] = reinterpret_cast<png_bytep>(&img->pixels[size_t(row) * w]);
    }
    png_read_image(png, job->rows->data());
    // Reads on through the closing chunks, so an error after the last row also fails the decode.
    png_read_end(png, nullptr);
    return true;
}

struct WriteSink {
    std::vector<uint8_t>* out;
    bool failed;
};

void WriteData(png_structp png, png_bytep data, size_t length) {
    auto* sink = static_cast<WriteSink*>(png_get_io_ptr(png));
    // A C++ exception must not unwind through libpng's C frames, so it is turned into a flag here.
    // png_error is called after the handler has closed, because its longjmp would otherwise leave
    // the caught exception unfinished.
    try {
        sink->out->insert(sink->out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        sink->failed = true;
    }
    if (sink->failed) png_error(png, "out of memory");
}

// Memory output has nothing to flush, but a null callback would make libpng use its stdio flush on
// the sink pointer.
void FlushData(png_structp) {}

struct EncodeJob {
    int width;
    int height;
    png_bytep* rows;
    const PngEncodeOptions* options;
    WriteSink sink;
};

bool EncodeRaw(png_structp png, png_infop info, EncodeJob* job) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &job->sink, WriteData, FlushData);
    png_set_IHDR(png, info, png_uint_32(job->width), png_uint_32(job->height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, std::clamp(job->options->level, 0, 9));
    // Bits that name no filter are dropped. A value of 0x07 masks to 0 and so selects
    // PNG_FILTER_NONE.
    int filters = job->options->filters & PNG_ALL_FILTERS;
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filters ? filters : PNG_FILTER_NONE);
    // The PngStrategy values equal zlib's own strategy constants, so the cast needs no table.
    png_set_compression_strategy(png, int(job->options->strategy));
    png_set_compression_mem_level(png, std::clamp(job->options->memLevel, 1, 9));
    png_set_compression_buffer_size(png, 1u << 16);
    png_write_info(png, info);
    png_write_image(png, job->rows);
    png_write_end(png, info);
    return true;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t v) {
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    out.insert(out.end(), b, b + 4);
}

// The length field counts the data alone, while the CRC covers type and data. start is therefore
// taken after the length is written. type must point to at least four characters.
void PutChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size) {
    PutBigEndian(out, uint32_t(size));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    PutBigEndian(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// One piece of the raw image as raw deflate; the last one finishes the stream.
bool DeflateSegment(const uint8_t* in, size_t size, bool last, const PngEncodeOptions& o,
                    std::vector<uint8_t>& out) {
    // Window bits of -15 select raw deflate without header or checksum. EncodeUnfilteredParallel
    // adds those once around the joined pieces.
    z_stream z{};
    if (deflateInit2(&z, std::clamp(o.level, 0, 9), Z_DEFLATED, -15, std::clamp(o.memLevel, 1, 9),
                     Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // The extra 16 bytes leave room for the empty block a sync flush appends, since a single
    // deflate call has to produce the whole piece.
    out.resize(deflateBound(&z, uLong(size)) + 16);
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = uInt(size);
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    int rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    // A finished stream reports Z_STREAM_END. A sync-flushed piece reports Z_OK, so there the
    // consumed input is checked too.
    bool ok = last ? rc == Z_STREAM_END : (rc == Z_OK && z.avail_in == 0);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return ok;
}

// 8-bit RGBA, no interlace, filter type 0 on every row: the same image libpng writes for these
// options, with the deflate work spread over a few threads.
std::vector<uint8_t> EncodeUnfilteredParallel(int width, int height,
                                              std::span<const Color32> pixels,
                                              const PngEncodeOptions& options,
                                              bool bottomRowFirst) {
    // Each row is preceded by its filter byte: a width of 2 gives 9 bytes.
    const size_t rowBytes = size_t(width) * 4 + 1;
    std::vector<uint8_t> raw(rowBytes * size_t(height));
    for (int y = 0; y < height; ++y) {
        int row = bottomRowFirst ? height - 1 - y : y;
        uint8_t* dst = raw.data() + rowBytes * size_t(y);
        dst[0] = 0;
        std::memcpy(dst + 1, &pixels[size_t(row) * size_t(width)], rowBytes - 1);
    }
    constexpr int kSegments = PngEncodeOptions::PARALLEL_SEGMENTS;
    std::vector<uint8_t> parts[kSegments];
    bool ok[kSegments] = {};
    // Rounded up so that four pieces cover every row. Height 10 gives 3 rows per piece: 0-2, 3-5,
    // 6-8 and 9. Height 5 gives 2, and the last piece is empty but still writes the final deflate
    // block.
    const size_t rowsPer = (size_t(height) + kSegments - 1) / kSegments;
    auto work = [&](int i) {
        size_t begin = std::min(size_t(height), rowsPer * size_t(i)) * rowBytes;
        size_t end = std::min(size_t(height), rowsPer * size_t(i + 1)) * rowBytes;
        ok[i] =
            DeflateSegment(raw.data() + begin, end - begin, i == kSegments - 1, options, parts[i]);
    };
    {
        // Each worker writes its own ok and parts entry, so no lock is needed. Leaving this scope
        // joins the threads, which must happen before the results are read below.
        std::vector<std::jthread> workers;
        for (int i = 1; i < kSegments; ++i) workers.emplace_back(work, i);
        work(0);
    }
    std::vector<uint8_t> idat;
    // Two zlib header bytes plus the four-byte Adler-32 at the end.
    size_t total = 6;
    for (int i = 0; i < kSegments; ++i) {
        if (!ok[i]) return {};
        total += parts[i].size();
    }
    idat.reserve(total);
    idat.push_back(0x78);  // zlib header: deflate, 32 KiB window, fastest
    // zlib requires the two header bytes, read as one big-endian number, to be a multiple of 31:
    // 0x7801 is 30721 = 31 x 991.
    idat.push_back(0x01);
    for (auto& p : parts) idat.insert(idat.end(), p.begin(), p.end());
    // The checksum covers the uncompressed bytes of all pieces in file order, filter bytes
    // included.
    PutBigEndian(idat, uint32_t(adler32(1, raw.data(), uInt(raw.size()))));

    std::vector<uint8_t> out;
    // Signature (8), header data (13) and the overhead of three chunks (36) come to 57 bytes, so
    // 64 avoids a reallocation.
    out.reserve(idat.size() + 64);
    static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out.insert(out.end(), std::begin(kSignature), std::end(kSignature));
    std::vector<uint8_t> ihdr;
    PutBigEndian(ihdr, uint32_t(width));
    PutBigEndian(ihdr, uint32_t(height));
    ihdr.insert(ihdr.end(),
                {8, 6, 0, 0, 0});  // depth 8, RGBA, deflate, adaptive set 0, no interlace
    PutChunk(out, "IHDR", ihdr.data(), ihdr.size());
    PutChunk(out, "IDAT", idat.data(), idat.size());
    PutChunk(out, "IEND", nullptr, 0);
    return out;
}

uint32_t BigEndian32(const uint8_t* p) {
    // Widened before shifting, since a byte of 0x80 or more moved up by 24 would reach the sign
    // bit of int.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Bytes the image data of this header inflates to (each row with its filter byte, every pass of
// an interlaced image); 0 for a pixel format PNG does not define.
uint64_t InflatedSize(uint32_t w, uint32_t h, int depth, int colorType, int interlace) {
    int channels = 0;
    bool depthOk = false;
    switch (colorType) {
        case 0:
            channels = 1;
            depthOk = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
            break;
        case 2:
            channels = 3;
            depthOk = depth == 8 || depth == 16;
            break;
        case 3:
            channels = 1;
            depthOk = depth == 1 || depth == 2 || depth == 4 || depth == 8;
            break;
        case 4:
            channels = 2;
            depthOk = depth == 8 || depth == 16;
            break;
        case 6:
            channels = 4;
            depthOk = depth == 8 || depth == 16;
            break;
        default:
            break;
    }
    if (!depthOk || interlace < 0 || interlace > 1) return 0;
    const uint64_t bitsPerPixel = uint64_t(channels) * uint64_t(depth);
    auto rows = [&](uint64_t pw, uint64_t ph) {
        // Pixels are packed and each row is padded to a whole byte: 5 pixels of 1 bit take 1 byte
        // plus the filter byte. An empty pass has no rows, hence no filter bytes either.
        return pw == 0 || ph == 0 ? 0 : ph * (1 + (pw * bitsPerPixel + 7) / 8);
    };
    if (interlace == 0) return rows(w, h);
    // Adam7: start and step of each pass, across and down.
    static constexpr int kPass[7][4] = {{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4},
                                        {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}};
    uint64_t total = 0;
    for (const auto& p : kPass) {
        // Counts the columns a pass touches, rounding up. For the second pass (start 4, step 8) a
        // width of 5 gives (5 - 4 + 7) / 8 = 1, and a width of 4 gives 0.
        uint64_t pw = w > uint32_t(p[0]) ? (w - p[0] + p[1] - 1) / p[1] : 0;
        uint64_t ph = h > uint32_t(p[2]) ? (h - p[2] + p[3] - 1) / p[3] : 0;
        total += rows(pw, ph);
    }
    return total;
}

// Walks the chunks and inflates the image data once into a small scratch buffer, never past
// the size the header declares, so a hostile file costs no more than an honest one of its size.
// libpng alone would inflate whatever follows the last row (to check the stream's end) however
// long it runs. Null when the image data is exactly one image; otherwise why not.
const char* CheckImageData(std::span<const uint8_t> bytes, const PngLimits& limits) {
    // 33 bytes are the signature (8) and a complete IHDR chunk (12 + 13), so the fixed offsets
    // read below are in range.
    if (bytes.size() < 33 || BigEndian32(&bytes[8]) != 13) return "corrupt header";
    const uint64_t expected = InflatedSize(BigEndian32(&bytes[16]), BigEndian32(&bytes[20]),
                                           bytes[24], bytes[25], bytes[28]);
    if (expected == 0) return "unsupported pixel format";
    // Deflate's worst case (stored or fixed-code blocks on noise) stays well inside this.
    const uint64_t maxImageData = expected + expected / 4 + 4096;

    z_stream z{};
    if (inflateInit(&z) != Z_OK) return "out of memory";
    // Releases the inflate state on each of the many returns below. It is declared after
    // inflateInit has succeeded.
    struct End {
        z_stream* z;
        ~End() { inflateEnd(z); }
    } end{&z};
    std::vector<uint8_t> scratch(size_t(1) << 16);

    uint64_t imageData = 0, other = 0, produced = 0;
    size_t chunks = 0;
    bool inImageData = false, imageDataDone = false, ended = false, sawEnd = false;
    // pos starts behind the signature and stays within the buffer, because a chunk is stepped over
    // only after its full length has been checked. The walk stops at IEND.
    for (size_t pos = 8; !sawEnd;) {
        if (bytes.size() - pos < 12) return "file is truncated";
        const uint32_t length = BigEndian32(&bytes[pos]);
        if (length > 0x7fffffffu) return "corrupt chunk length";
        // The 12 bytes of length, type and CRC are subtracted first, so a large declared length
        // cannot overflow the comparison.
        if (bytes.size() - pos - 12 < length) return "file is truncated";
        if (++chunks > limits.maxChunks) return "too many chunks";
        const uint8_t* type = &bytes[pos + 4];
        const uint8_t* data = &bytes[pos + 8];
        if (std::memcmp(type, "IDAT", 4) == 0) {
            if (imageDataDone) return "image data is split by other chunks";
            inImageData = true;
            imageData += length;
            if (imageData > maxImageData)
                return "image data is larger than an image of its size can need";
            z.next_in = const_cast<Bytef*>(data);
            z.avail_in = uInt(length);
            while (z.avail_in > 0) {
                // Reached when input remains after the stream's end, in the same chunk or in a
                // later one. An empty IDAT chunk skips this loop and is accepted.
                if (ended) return "bytes follow the end of the image data";
                // Room for one byte past the declared size, so running over shows at once.
                z.next_out = scratch.data();
                // produced is at most expected here, since a larger value returns below, so the
                // difference cannot wrap. The spare byte also lets inflate run with all pixels out
                // and read the closing block and checksum.
                z.avail_out = uInt(std::min<uint64_t>(scratch.size(), expected - produced + 1));
                const uInt inBefore = z.avail_in;
                const int rc = inflate(&z, Z_NO_FLUSH);
                const size_t out = size_t(z.next_out - scratch.data());
                produced += out;
                // Without this exit a call that neither reads nor writes would repeat forever.
                if (out == 0 && z.avail_in == inBefore && rc != Z_STREAM_END)
                    return "image data is corrupt";
                if (produced > expected) return "image data runs past the declared size";
                if (rc == Z_STREAM_END) {
                    if (produced != expected) return "image data ends before the image does";
                    ended = true;
                } else if (rc == Z_MEM_ERROR) {
                    return "out of memory";
                } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
                    return "image data is corrupt";
                }
            }
        } else {
            // Stays false for chunks ahead of the first IDAT. Once image data has begun, any other
            // chunk closes it, and a later IDAT is refused.
            imageDataDone = inImageData;
            // The 12 bytes of overhead count as well, so empty chunks also use up the allowance.
            other += uint64_t(length) + 12;
            if (other > limits.maxOtherBytes) return "too much data outside the image";
            sawEnd = std::memcmp(type, "IEND", 4) == 0;
        }
        pos += size_t(length) + 12;
    }
    if (!inImageData) return "no image data";
    if (!ended) return "image data is truncated";
    return nullptr;
}

}  // namespace

std::optional<PngHeader> Png::ReadHeader(std::span<const uint8_t> bytes) {
    // 26 bytes reach through the colour type at offset 25, the last field read here.
    if (bytes.size() < 26 || png_sig_cmp(bytes.data(), 0, 8) != 0) return std::nullopt;
    if (std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) return std::nullopt;
    auto be32 = [&](size_t at) {
        return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) |
               (uint32_t(bytes[at + 2]) << 8) | uint32_t(bytes[at + 3]);
    };
    uint32_t w = be32(16), h = be32(20);
    // PNG limits dimensions to 31 bits, which also makes the casts to int lossless. Zero passes
    // here; Decode rejects it later, because InflatedSize then returns 0.
    if (w > 0x7fffffffu || h > 0x7fffffffu) return std::nullopt;
    return PngHeader{int(w), int(h), bytes[24], bytes[25]};
}

PngDecodeResult Png::Decode(std::span<const uint8_t> bytes, const PngLimits& limits,
                            bool bottomRowFirst) {
    PngDecodeResult result;
    auto header = ReadHeader(bytes);
    if (!header) {
        result.error = "not a PNG file";
        return result;
    }
    // Refuse before libpng allocates anything for the image.
    if (header->width > limits.maxWidth || header->height > limits.maxHeight) {
        result.error = "declared size is above the limit";
        return result;
    }
    if (uint64_t(header->width) * uint64_t(header->height) * 4u >
        uint64_t(limits.maxDecodedBytes)) {
        result.error = "decoded image would exceed the memory budget";
        return result;
    }
    // Runs after the size checks, so the inflating it does is bounded by a size already accepted.
    if (const char* why = CheckImageData(bytes, limits)) {
        result.error = why;
        return result;
    }

    ErrorState error;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
    if (!png) {
        result.error = "out of memory";
        return result;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        result.error = "out of memory";
        return result;
    }

    // Image, rows and error live in this frame, outside the one that longjmp returns to, so their
    // destructors run normally after a failure.
    PngImage image;
    std::vector<png_bytep> rows;
    DecodeJob job{{bytes.data(), bytes.size(), 0}, &limits, bottomRowFirst, &image, &rows, &error};
    bool ok = false;
    try {
        ok = DecodeRaw(png, info, &job);
    } catch (const std::bad_alloc&) {
        std::snprintf(error.message, sizeof error.message, "out of memory");
    }
    // Reached after success, a libpng error or a bad_alloc alike. The error text is in our own
    // buffer and outlives the struct.
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        result.error = error.message[0] ? error.message : "corrupt PNG";
        return result;
    }
    result.image = std::move(image);
    return result;
}

std::vector<uint8_t> Png::Encode(int width, int height, std::span<const Color32> pixels,
                                 const PngEncodeOptions& options, bool bottomRowFirst) {
    std::vector<uint8_t> out;
    if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height)) return out;
    // The parallel path writes filter 0 and uses the default strategy, so it is taken just when
    // the options ask for both. The last condition keeps the raw image under 2^31 bytes, which
    // fits zlib's 32-bit counts. If a piece fails the result is empty, with no second try through
    // libpng.
    if (options.parallelMinPixels > 0 && pixels.size() >= size_t(options.parallelMinPixels) &&
        options.filters == PNG_FILTERS_NONE && options.strategy == PngStrategy::Default &&
        size_t(width) * 4 + 1 < (size_t(1) << 31) / size_t(height))
        return EncodeUnfilteredParallel(width, height, pixels, options, bottomRowFirst);

    ErrorState error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
    if (!png) return out;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return out;
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        int row = bottomRowFirst ? height - 1 - y : y;
        rows[size_t(y)] =
            reinterpret_cast<png_bytep>(const_cast<Color32*>(&pixels[size_t(row) * width]));
    }
    out.reserve(pixels.size() + 1024);  // RGBA at a quarter of its size is typical; grows if not
    EncodeJob job{width, height, rows.data(), &options, {&out, false}};
    bool ok = EncodeRaw(png, info, &job);
    png_destroy_write_struct(&png, &info);
    // Drops the partly written file, so a failure looks the same as refused arguments: an empty
    // vector.
    if (!ok) out.clear();
    out.shrink_to_fit();
    return out;
}

}  // namespace vorn
