#pragma once
// Bit-level packing for object state streams: values take the bits their range needs, not a
// whole byte or float each. The reader never reads past its span; a read beyond the end marks it
// failed and returns zeros, so a decoder checks failed() once at the end.
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace vorn {

class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out(out) {}
    ~BitWriter() { Flush(); }
    BitWriter(const BitWriter&) = delete;
    BitWriter& operator=(const BitWriter&) = delete;

    // The low `bits` bits of v, 0..32 bits.
    void Bits(uint32_t v, int bits) {
        if (bits <= 0) return;
        if (bits < 32) v &= (1u << bits) - 1u;
        acc |= uint64_t(v) << filled;
        filled += bits;
        while (filled >= 8) {
            out.push_back(uint8_t(acc & 0xFF));
            acc >>= 8;
            filled -= 8;
        }
    }
    void Bool(bool v) { Bits(v ? 1u : 0u, 1); }
    // A signed value clamped to what `bits` bits hold (two's complement).
    void Signed(int32_t v, int bits) {
        const int32_t hi = (int32_t(1) << (bits - 1)) - 1, lo = -hi - 1;
        v = v < lo ? lo : v > hi ? hi : v;
        Bits(uint32_t(v), bits);
    }
    // x in steps of `step`, clamped to the signed range of `bits` bits.
    void Fixed(float x, float step, int bits) {
        const double q = std::round(double(x) / double(step));
        const double lim = double((int64_t(1) << (bits - 1)) - 1);
        Signed(int32_t(q < -lim - 1 ? -lim - 1 : q > lim ? lim : q), bits);
    }
    // x in [lo, hi] in 2^bits - 1 steps.
    void Unit(float x, float lo, float hi, int bits) {
        const uint32_t maxq = (bits >= 32) ? 0xFFFFFFFFu : (1u << bits) - 1u;
        double t = (double(x) - lo) / (double(hi) - lo);
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        Bits(uint32_t(std::lround(t * maxq)), bits);
    }
    // Pads the last byte with zero bits.
    void Flush() {
        if (filled > 0) out.push_back(uint8_t(acc & 0xFF));
        acc = 0;
        filled = 0;
    }

private:
    std::vector<uint8_t>& out;
    uint64_t acc = 0;
    int filled = 0;
};

class BitReader {
public:
    explicit BitReader(std::span<const uint8_t> data) : data(data) {}

    uint32_t Bits(int bits) {
        if (bits <= 0) return 0;
        if (pos + size_t(bits) > data.size() * 8) {
            bad = true;
            pos = data.size() * 8;
            return 0;
        }
        uint32_t v = 0;
        for (int i = 0; i < bits; ++i, ++pos)
            v |= uint32_t((data[pos >> 3] >> (pos & 7)) & 1u) << i;
        return v;
    }
    bool Bool() { return Bits(1) != 0; }
    int32_t Signed(int bits) {
        uint32_t v = Bits(bits);
        if (bits < 32 && (v & (1u << (bits - 1)))) v |= ~((1u << bits) - 1u);
        return int32_t(v);
    }
    float Fixed(float step, int bits) { return float(Signed(bits)) * step; }
    float Unit(float lo, float hi, int bits) {
        const uint32_t maxq = (bits >= 32) ? 0xFFFFFFFFu : (1u << bits) - 1u;
        return lo + (hi - lo) * float(double(Bits(bits)) / double(maxq));
    }

    bool failed() const { return bad; }
    // Everything read, with only zero padding in the last byte: what a writer would have left.
    bool AtCleanEnd() const {
        if (bad) return false;
        if (data.size() * 8 - pos >= 8) return false;
        for (size_t p = pos; p < data.size() * 8; ++p)
            if ((data[p >> 3] >> (p & 7)) & 1u) return false;
        return true;
    }
    size_t bitsLeft() const { return data.size() * 8 - pos; }

private:
    std::span<const uint8_t> data;
    size_t pos = 0;
    bool bad = false;
};

}  // namespace vorn
