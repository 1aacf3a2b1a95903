#include "engine/render/FastPngDeflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace vorn::fastpng {
namespace {

constexpr int WINDOW = 1 << 15;
// Matches reach back less than the window by the longest match, so a chain never meets an entry
// overwritten by a newer position.
constexpr int MAX_DIST = WINDOW - 262;
constexpr int HASH_BITS = 15;
constexpr int MIN_MATCH = 4;
constexpr int MAX_MATCH = 258;
constexpr size_t BLOCK_TOKENS = size_t(1) << 15;

constexpr uint16_t LENGTH_BASE[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                      15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                      67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t LENGTH_EXTRA[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t DIST_BASE[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                    33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t DIST_EXTRA[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t CL_ORDER[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

struct LengthCodes {
    std::array<uint8_t, MAX_MATCH + 1> code{};
    constexpr LengthCodes() {
        for (int c = 0; c < 29; ++c)
            for (int l = LENGTH_BASE[c]; l < LENGTH_BASE[c] + (1 << LENGTH_EXTRA[c]) && l <= 258;
                 ++l)
                code[size_t(l)] = uint8_t(c);
        code[MAX_MATCH] = 28;
    }
};
constexpr LengthCodes LENGTH_CODES;

int DistCode(uint32_t d) {
    if (d <= 2) return int(d) - 1;
    const uint32_t v = d - 1;
    const int top = 31 - std::countl_zero(v);
    return 2 * top + int((v >> (top - 1)) & 1u);
}

uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Bytes equal at a and b, at most max.
size_t MatchLength(const uint8_t* a, const uint8_t* b, size_t max) {
    size_t n = 0;
    while (n + 8 <= max) {
        const uint64_t x = Load64(a + n) ^ Load64(b + n);
        if (x) return n + size_t(std::countr_zero(x) >> 3);
        n += 8;
    }
    while (n < max && a[n] == b[n]) ++n;
    return n;
}

// Bytes from p equal to c, at most max.
size_t RunLength(const uint8_t* p, uint8_t c, size_t max) {
    const uint64_t pattern = uint64_t(c) * 0x0101010101010101ull;
    size_t n = 0;
    while (n + 8 <= max) {
        const uint64_t x = Load64(p + n) ^ pattern;
        if (x) return n + size_t(std::countr_zero(x) >> 3);
        n += 8;
    }
    while (n < max && p[n] == c) ++n;
    return n;
}

struct Token {
    uint16_t value;  // literal byte, or match length
    uint16_t dist;   // 0: literal
};

// Code lengths of at most `limit` bits for the given symbol counts (0: unused). A real Huffman
// tree each time, so the code is complete; counts are flattened until it fits the limit.
constexpr int MAX_SYMBOLS = 288;
void BuildLengths(const uint32_t* freq, int n, int limit, uint8_t* lens) {
    n = std::clamp(n, 0, MAX_SYMBOLS);
    std::fill(lens, lens + n, uint8_t(0));
    std::array<uint32_t, MAX_SYMBOLS> f{};
    std::array<int, MAX_SYMBOLS> syms{};
    int m = 0;
    for (int s = 0; s < n; ++s)
        if (freq[s]) f[size_t(s)] = freq[s], syms[size_t(m++)] = s;
    if (m == 0) return;
    if (m == 1) {
        lens[syms[0]] = 1;
        return;
    }
    std::array<uint64_t, 2 * MAX_SYMBOLS> weight{};
    std::array<int, 2 * MAX_SYMBOLS> parent{};
    std::array<uint8_t, 2 * MAX_SYMBOLS> depth{};
    for (;;) {
        std::sort(syms.begin(), syms.begin() + m, [&](int a, int b) {
            return f[size_t(a)] != f[size_t(b)] ? f[size_t(a)] < f[size_t(b)] : a < b;
        });
        for (int i = 0; i < m; ++i) weight[size_t(i)] = f[size_t(syms[size_t(i)])];
        // Two queues: the sorted leaves and the internal nodes, made in increasing weight.
        int leaf = 0, inner = m, made = m;
        auto take = [&]() {
            if (leaf < m && (inner >= made || weight[size_t(leaf)] <= weight[size_t(inner)]))
                return leaf++;
            return inner++;
        };
        for (int k = 0; k < m - 1; ++k) {
            const int a = take(), b = take();
            weight[size_t(made)] = weight[size_t(a)] + weight[size_t(b)];
            parent[size_t(a)] = parent[size_t(b)] = made;
            ++made;
        }
        // Depths from the root (made last) down; a child always comes before its parent.
        int deepest = 0;
        for (int i = made - 1; i >= 0; --i) {
            const int d = i == made - 1 ? 0 : depth[size_t(parent[size_t(i)])] + 1;
            depth[size_t(i)] = uint8_t(std::min(d, 255));
            if (i < m) deepest = std::max(deepest, d);
        }
        if (deepest <= limit) {
            for (int i = 0; i < m; ++i) lens[syms[size_t(i)]] = depth[size_t(i)];
            return;
        }
        for (int i = 0; i < m; ++i) {
            uint32_t& v = f[size_t(syms[size_t(i)])];
            v = (v + 1) >> 1;
        }
    }
}

// Deflate wants complete codes; an alphabet with one used symbol (or none) gets a partner.
void AtLeastTwo(uint8_t* lens, int n) {
    int used = 0, which = -1;
    for (int s = 0; s < n; ++s)
        if (lens[s]) ++used, which = s;
    if (used >= 2) return;
    if (used == 0) {
        lens[0] = lens[1] = 1;
        return;
    }
    lens[which] = 1;
    lens[which == 0 ? 1 : 0] = 1;
}

// Canonical codes, bit-reversed for deflate's lowest-bit-first order.
void CodesOf(const uint8_t* lens, int n, uint16_t* codes) {
    int count[16] = {};
    for (int s = 0; s < n; ++s) ++count[lens[s]];
    count[0] = 0;
    int next[16] = {};
    int code = 0;
    for (int bits = 1; bits < 16; ++bits) {
        code = (code + count[bits - 1]) << 1;
        next[bits] = code;
    }
    for (int s = 0; s < n; ++s) {
        if (!lens[s]) continue;
        uint32_t c = uint32_t(next[lens[s]]++), r = 0;
        for (int i = 0; i < lens[s]; ++i) r = (r << 1) | ((c >> i) & 1u);
        codes[s] = uint16_t(r);
    }
}

class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out(out) {}
    // Room for `bytes` more bytes of output.
    void Reserve(size_t bytes) {
        if (out.size() < pos + bytes + 8) out.resize(std::max(out.size() * 2, pos + bytes + 8));
    }
    void Put(uint32_t value, int bits) {
        buffer |= uint64_t(value) << count;
        count += bits;
        if (count >= 32) {
            const uint32_t word = uint32_t(buffer);
            std::memcpy(out.data() + pos, &word, 4);
            pos += 4;
            buffer >>= 32;
            count -= 32;
        }
    }
    void Flush() {
        while (count > 0) {
            out[pos++] = uint8_t(buffer);
            buffer >>= 8;
            count -= 8;
        }
        count = 0;
        buffer = 0;
    }
    void Byte(uint8_t b) { out[pos++] = b; }
    size_t size() const { return pos; }

private:
    std::vector<uint8_t>& out;
    size_t pos = 0;
    uint64_t buffer = 0;
    int count = 0;
};

void WriteBlock(BitWriter& w, const Token* tokens, size_t count, bool final) {
    uint32_t lf[286] = {}, df[30] = {};
    for (size_t i = 0; i < count; ++i) {
        const Token& t = tokens[i];
        if (!t.dist) {
            ++lf[t.value];
        } else {
            ++lf[257 + LENGTH_CODES.code[t.value]];
            ++df[DistCode(t.dist)];
        }
    }
    lf[256] = 1;
    uint8_t ll[286], dl[30];
    BuildLengths(lf, 286, 15, ll);
    BuildLengths(df, 30, 15, dl);
    AtLeastTwo(ll, 286);
    AtLeastTwo(dl, 30);
    int hlit = 286, hdist = 30;
    while (hlit > 257 && !ll[hlit - 1]) --hlit;
    while (hdist > 1 && !dl[hdist - 1]) --hdist;

    // The two length lists as one sequence, run-length coded with symbols 16, 17 and 18.
    uint8_t seq[316];
    std::memcpy(seq, ll, size_t(hlit));
    std::memcpy(seq + hlit, dl, size_t(hdist));
    const int total = hlit + hdist;
    struct Cl {
        uint8_t sym, extra;
    };
    Cl cls[316];
    int ncl = 0;
    uint32_t cf[19] = {};
    auto emit = [&](int sym, int extra) {
        cls[ncl++] = {uint8_t(sym), uint8_t(extra)};
        ++cf[sym];
    };
    for (int i = 0; i < total;) {
        const uint8_t v = seq[i];
        int run = 1;
        while (i + run < total && seq[i + run] == v) ++run;
        i += run;
        if (v == 0) {
            while (run >= 11) {
                const int r = std::min(run, 138);
                emit(18, r - 11);
                run -= r;
            }
            if (run >= 3) {
                emit(17, run - 3);
                run = 0;
            }
        } else {
            emit(v, 0);
            --run;
            while (run >= 3) {
                const int r = std::min(run, 6);
                emit(16, r - 3);
                run -= r;
            }
        }
        for (; run > 0; --run) emit(v, 0);
    }
    uint8_t cl[19];
    BuildLengths(cf, 19, 7, cl);
    AtLeastTwo(cl, 19);
    int hclen = 19;
    while (hclen > 4 && !cl[CL_ORDER[hclen - 1]]) --hclen;
    uint16_t cc[19] = {}, lc[286] = {}, dc[30] = {};
    CodesOf(cl, 19, cc);
    CodesOf(ll, 286, lc);
    CodesOf(dl, 30, dc);

    w.Reserve(count * 6 + 1024);
    w.Put(final ? 1u : 0u, 1);
    w.Put(2, 2);
    w.Put(uint32_t(hlit - 257), 5);
    w.Put(uint32_t(hdist - 1), 5);
    w.Put(uint32_t(hclen - 4), 4);
    for (int i = 0; i < hclen; ++i) w.Put(cl[CL_ORDER[i]], 3);
    static constexpr int CL_EXTRA_BITS[19] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                              0, 0, 0, 0, 0, 0, 2, 3, 7};
    for (int i = 0; i < ncl; ++i) {
        w.Put(cc[cls[i].sym], cl[cls[i].sym]);
        if (CL_EXTRA_BITS[cls[i].sym]) w.Put(cls[i].extra, CL_EXTRA_BITS[cls[i].sym]);
    }
    for (size_t i = 0; i < count; ++i) {
        const Token& t = tokens[i];
        if (!t.dist) {
            w.Put(lc[t.value], ll[t.value]);
            continue;
        }
        const int c = LENGTH_CODES.code[t.value];
        w.Put(lc[257 + c], ll[257 + c]);
        if (LENGTH_EXTRA[c]) w.Put(uint32_t(t.value - LENGTH_BASE[c]), LENGTH_EXTRA[c]);
        const int d = DistCode(t.dist);
        w.Put(dc[d], dl[d]);
        if (DIST_EXTRA[d]) w.Put(uint32_t(t.dist - DIST_BASE[d]), DIST_EXTRA[d]);
    }
    w.Put(lc[256], ll[256]);
}

}  // namespace

std::vector<uint8_t> ZlibCompressRuns(std::span<const uint8_t> data, int effort) {
    static constexpr int TRIES[10] = {1, 1, 2, 4, 6, 8, 12, 16, 32, 64};
    const int tries = TRIES[std::clamp(effort, 1, 9)];
    const uint8_t* d = data.data();
    const size_t n = data.size();

    std::vector<uint8_t> out;
    out.resize(n / 8 + 1024);
    BitWriter w(out);
    w.Reserve(2);
    w.Byte(0x78);  // deflate, 32 KiB window
    w.Byte(0x9c);

    std::vector<int32_t> head(size_t(1) << HASH_BITS, -1);
    std::vector<int32_t> prev(WINDOW);
    auto hash = [&](size_t p) { return (Load32(d + p) * 2654435761u) >> (32 - HASH_BITS); };
    auto insert = [&](size_t p) {
        const uint32_t h = hash(p);
        prev[p & (WINDOW - 1)] = head[h];
        head[h] = int32_t(p);
    };

    std::vector<Token> tokens;
    tokens.reserve(BLOCK_TOKENS + 2 * MAX_MATCH);
    size_t p = 0;
    bool wrote = false;
    while (p < n || !wrote) {
        tokens.clear();
        while (p < n && tokens.size() < BLOCK_TOKENS) {
            const size_t left = n - p;
            // A run of the byte before: distance-one matches, nothing hashed inside it.
            if (p > 0 && left >= MIN_MATCH && Load32(d + p) == uint32_t(d[p - 1]) * 0x01010101u) {
                size_t run = RunLength(d + p, d[p - 1], left);
                p += run;
                for (; run >= 3; run -= std::min<size_t>(run, MAX_MATCH))
                    tokens.push_back({uint16_t(std::min<size_t>(run, MAX_MATCH)), 1});
                for (size_t i = run; i > 0; --i) tokens.push_back({d[p - i], 0});
                continue;
            }
            if (left < MIN_MATCH) {
                tokens.push_back({d[p++], 0});
                continue;
            }
            const uint32_t h = hash(p);
            int32_t cand = head[h];
            prev[p & (WINDOW - 1)] = cand;
            head[h] = int32_t(p);
            const size_t max = std::min<size_t>(left, MAX_MATCH);
            const uint32_t here = Load32(d + p);
            size_t best = 0, bestDist = 0;
            for (int t = tries; cand >= 0 && t > 0; --t) {
                const size_t dist = p - size_t(cand);
                if (dist > size_t(MAX_DIST)) break;
                const uint8_t* c = d + cand;
                if (c[best] == d[p + best] && Load32(c) == here) {
                    const size_t len = MatchLength(c, d + p, max);
                    if (len > best) {
                        best = len, bestDist = dist;
                        if (len == max) break;
                    }
                }
                cand = prev[size_t(cand) & (WINDOW - 1)];
            }
            if (best >= size_t(MIN_MATCH)) {
                tokens.push_back({uint16_t(best), uint16_t(bestDist)});
                // Short matches leave their places for later ones to find; long ones are skipped.
                if (best <= 32)
                    for (size_t i = 1; i < best && p + i + MIN_MATCH <= n; ++i) insert(p + i);
                p += best;
            } else {
                tokens.push_back({d[p++], 0});
            }
        }
        WriteBlock(w, tokens.data(), tokens.size(), p >= n);
        wrote = true;
    }
    w.Flush();
    const uint32_t adler = libdeflate_adler32(1, d, n);
    w.Reserve(4);
    for (int shift = 24; shift >= 0; shift -= 8) w.Byte(uint8_t(adler >> shift));
    out.resize(w.size());
    return out;
}

}  // namespace vorn::fastpng
