#pragma once
// PNG files built to cost a decoder time: a small declared image whose image data goes on
// inflating zeros far past its size. Shared by the tests and the benchmarks.
#include <zlib.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace vorn::testing {

inline void PutBigEndian32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

inline void PutPngChunk(std::vector<uint8_t>& out, std::string_view type,
                        const std::vector<uint8_t>& data) {
    PutBigEndian32(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndian32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// An RGBA8 PNG of width x height with the given zlib stream as its image data, in one chunk.
inline std::vector<uint8_t> PngWithImageData(uint32_t width, uint32_t height,
                                             const std::vector<uint8_t>& zlibStream) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    PutBigEndian32(ihdr, width);
    PutBigEndian32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    PutPngChunk(png, "IHDR", ihdr);
    PutPngChunk(png, "IDAT", zlibStream);
    PutPngChunk(png, "IEND", {});
    return png;
}

// A zlib stream of zeros about compressedBytes long, inflating to roughly 1000 times that.
// Transparent black rows with filter 0 are all zeros too, so its start is a valid image of any
// size. Made from one flushed block repeated, so building a 15 MB one stays cheap.
inline std::vector<uint8_t> InflatingZeros(size_t compressedBytes) {
    std::vector<uint8_t> zeros(size_t(1) << 20, 0), buffer(size_t(1) << 16);
    z_stream z{};
    deflateInit(&z, 9);
    auto run = [&](const std::vector<uint8_t>& in, int flush) {
        z.next_in = const_cast<Bytef*>(in.data());
        z.avail_in = uInt(in.size());
        std::vector<uint8_t> out;
        do {
            z.next_out = buffer.data();
            z.avail_out = uInt(buffer.size());
            deflate(&z, flush);
            out.insert(out.end(), buffer.data(), z.next_out);
        } while (z.avail_out == 0);
        return out;
    };
    std::vector<uint8_t> stream = run(zeros, Z_FULL_FLUSH);       // header and the first block
    const std::vector<uint8_t> block = run(zeros, Z_FULL_FLUSH);  // needs nothing before it
    while (stream.size() + block.size() < compressedBytes)
        stream.insert(stream.end(), block.begin(), block.end());
    const std::vector<uint8_t> tail = run({}, Z_FINISH);
    stream.insert(stream.end(), tail.begin(), tail.end());
    deflateEnd(&z);
    return stream;
}

// A small image (4 x 4) followed by about compressedBytes of image data that keeps inflating.
inline std::vector<uint8_t> TinyPngInflatingFar(size_t compressedBytes) {
    return PngWithImageData(4, 4, InflatingZeros(compressedBytes));
}

}  // namespace vorn::testing
