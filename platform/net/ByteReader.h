#pragma once
// Checked reader for the wire format. Every read verifies the remaining length first; after the
// first failure the reader stays failed and returns zeros, so decoders check Ok() once at the end
// of each step instead of after every field.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace vorn {

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> data) : data(data) {}

    bool Ok() const { return ok; }
    size_t Remaining() const { return ok ? data.size() - pos : 0; }
    bool AtEnd() const { return ok && pos == data.size(); }
    void Fail() { ok = false; }

    // Fixed-size values as ByteWriter puts them; 0 once the reader has failed.
    template <typename T>
    T Read() {
        T v{};
        Raw(&v, sizeof v);
        return v;
    }
    uint8_t U8() { return Read<uint8_t>(); }
    uint16_t U16() { return Read<uint16_t>(); }
    uint32_t U32() { return Read<uint32_t>(); }
    uint64_t U64() { return Read<uint64_t>(); }
    int32_t I32() { return Read<int32_t>(); }
    int64_t I64() { return Read<int64_t>(); }
    float F32() { return Read<float>(); }
    double F64() { return Read<double>(); }

    std::string Str8() { return Text(U8()); }
    // maxBytes bounds what a peer may claim before anything is allocated.
    std::string Str32(size_t maxBytes) {
        uint32_t n = U32();
        if (n > maxBytes) {
            ok = false;
            return {};
        }
        return Text(n);
    }
    // A view into the message; valid as long as the message buffer is.
    std::span<const uint8_t> Bytes16() {
        uint16_t n = U16();
        if (!Need(n)) return {};
        auto view = data.subspan(pos, n);
        pos += n;
        return view;
    }
    // A count read from the wire is only plausible if every element, at its smallest, still fits.
    bool CountFits(size_t count, size_t minElementBytes) {
        if (!ok) return false;
        if (minElementBytes && count > Remaining() / minElementBytes) ok = false;
        return ok;
    }

private:
    bool Need(size_t n) {
        if (!ok || n > data.size() - pos) ok = false;
        return ok;
    }
    void Raw(void* out, size_t n) {
        if (!Need(n)) return;
        std::memcpy(out, data.data() + pos, n);
        pos += n;
    }
    std::string Text(size_t n) {
        if (!Need(n)) return {};
        std::string s(reinterpret_cast<const char*>(data.data() + pos), n);
        pos += n;
        return s;
    }

    std::span<const uint8_t> data;
    size_t pos = 0;
    bool ok = true;
};

}  // namespace vorn
