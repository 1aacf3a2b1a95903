#pragma once
// A zlib stream writer for filtered picture rows that are mostly long runs of one byte, as
// painted layers are (transparent texels, flat inks). General-purpose deflaters hash every byte
// they pass, runs included, so a mostly empty 1024 x 1024 layer costs them as much as a full
// one. Here a run is measured a word at a time and sent as distance-one matches, so its cost
// follows the number of runs rather than their length; the bytes between runs go through a
// small hash-chain matcher. The output is an ordinary zlib stream of dynamic Huffman blocks.
#include <cstdint>
#include <span>
#include <vector>

namespace vorn::fastpng {

// effort 1..9: how many earlier places the matcher tries per position. Empty on failure.
std::vector<uint8_t> ZlibCompressRuns(std::span<const uint8_t> data, int effort);

}  // namespace vorn::fastpng
