#pragma once
// Little-endian writer for the wire format. Lengths are always written explicitly.
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace vorn {

class ByteWriter {
public:
    ByteWriter() = default;
    explicit ByteWriter(std::vector<uint8_t>& external) : out(&external) {}
    ByteWriter(const ByteWriter&) = delete;
    ByteWriter& operator=(const ByteWriter&) = delete;

    void U8(uint8_t v) { out->push_back(v); }
    void U16(uint16_t v) { Raw(&v, 2); }
    void U32(uint32_t v) { Raw(&v, 4); }
    void U64(uint64_t v) { Raw(&v, 8); }
    void I32(int32_t v) { Raw(&v, 4); }
    void I64(int64_t v) { Raw(&v, 8); }
    void F32(float v) { Raw(&v, 4); }
    void F64(double v) { Raw(&v, 8); }
    // Short texts (names, keys): 1-byte length; callers keep them under 256 bytes.
    void Str8(std::string_view s) {
        U8(static_cast<uint8_t>(s.size()));
        Raw(s.data(), s.size() & 0xFF);
    }
    void Str32(std::string_view s) {
        U32(static_cast<uint32_t>(s.size()));
        Raw(s.data(), s.size());
    }
    void Bytes16(std::span<const uint8_t> b) {
        U16(static_cast<uint16_t>(b.size()));
        Raw(b.data(), b.size() & 0xFFFF);
    }
    void Raw(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        out->insert(out->end(), p, p + size);
    }
    // Overwrites a u16 written earlier (counts known only at the end).
    void PatchU16(size_t at, uint16_t v) { std::memcpy(out->data() + at, &v, 2); }

    size_t Size() const { return out->size(); }
    std::vector<uint8_t>& Buffer() { return *out; }
    std::vector<uint8_t> Take() { return std::move(*out); }

private:
    std::vector<uint8_t> own;
    std::vector<uint8_t>* out = &own;
};

static_assert(std::endian::native == std::endian::little, "the wire format is written as-is");

}  // namespace vorn
