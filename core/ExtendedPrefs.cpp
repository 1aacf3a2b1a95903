/*
 * Turns booleans, 64-bit integers, vectors, colours and arrays into plain integer and text entries
 * of the preference store, and back again. Numeric setters run through SetValue, which lays out a
 * marker and components and passes the block to SaveBytes. The getters go through LoadBytes and
 * GetValue, which check the block's shape and marker before a component is read. Boolean and text
 * arrays have their own layouts but use the same static cursor, so Initialize has to run before
 * each packing or unpacking pass, and two passes must not interleave. A default given to a getter
 * covers a missing key, not a damaged value.
 */
#include "core/ExtendedPrefs.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "engine/Base64.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Utf8.h"

namespace vorn {
namespace {

// A boolean-array count larger than the bits its block holds can only come from a damaged save.
// Such counts are padded with false as the format says, but never beyond this many elements, so a
// forged count cannot make a read allocate hundreds of megabytes.
constexpr int32_t kMaxPaddedBoolCount = 1 << 20;

void LogCorrupt(std::string_view key) {
    Log::Error("Corrupt preference file for {}", key);
}

// Turns a std::exception thrown by the store into a log line and false, so the setters built on it
// report failure by return value.
bool StoreText(std::string_view key, std::string_view text) {
    try {
        Prefs::SetString(key, text);
        return true;
    } catch (const std::exception& e) {
        Log::Error("Could not store {}: {}", key, e.what());
        return false;
    }
}

// The integer counterpart of StoreText; SetBool passes its result on, while SetLong drops it.
bool StoreInt(std::string_view key, int32_t value) {
    try {
        Prefs::SetInt(key, value);
        return true;
    } catch (const std::exception& e) {
        Log::Error("Could not store {}: {}", key, e.what());
        return false;
    }
}

template <typename T>
std::vector<T> Filled(T value, int size) {
    // A negative size is clamped to 0 before the cast; as a size_t it would become an enormous
    // element count.
    return std::vector<T>(size_t(std::max(size, 0)), value);
}

// Order of the four bytes of a component as the store keeps them (little-endian everywhere).
inline void ToStoredOrder(std::array<uint8_t, 4>& block) {
    // Reversal is its own inverse, so the same call serves both writing and reading. On a
    // little-endian machine the block is left as it is.
    if constexpr (std::endian::native == std::endian::big) std::reverse(block.begin(), block.end());
}

}  // namespace

std::string ArrayTypeName(ArrayType type) {
    switch (type) {
        case ArrayType::Float:
            return "Float";
        case ArrayType::Int32:
            return "Int32";
        case ArrayType::Bool:
            return "Bool";
        case ArrayType::String:
            return "String";
        case ArrayType::Vector2:
            return "Vector2";
        case ArrayType::Vector3:
            return "Vector3";
        case ArrayType::Quaternion:
            return "Quaternion";
        case ArrayType::Color:
            return "Color";
    }
    // Reached for a marker outside the enum, which ShowArrayType can produce by casting a raw
    // stored byte: marker 9 gives "9".
    return std::to_string(int(type));
}

// --- booleans and 64-bit integers -----------------------------------------------------------

bool ExtendedPrefs::SetBool(std::string_view name, bool value) {
    return StoreInt(name, value ? 1 : 0);
}

bool ExtendedPrefs::GetBool(std::string_view name) {
    // Exactly 1 counts as true; any other stored integer, such as 2 or -1, reads as false.
    return Prefs::GetInt(name) == 1;
}

bool ExtendedPrefs::GetBool(std::string_view name, bool defaultValue) {
    // The default takes the same 1 or 0 form as a stored value, so one comparison handles both.
    return Prefs::GetInt(name, defaultValue ? 1 : 0) == 1;
}

// Cuts the bit pattern into two 32-bit halves without losing anything. 4294967301 (2^32 + 5) gives
// low 5 and high 1; 3000000000 gives low -1294967296 and high 0, because the low half's top bit
// shows up as a sign once it is kept as int32_t.
LongHalves ExtendedPrefs::SplitLong(int64_t value) {
    auto bits = uint64_t(value);
    return {int32_t(uint32_t(bits)), int32_t(uint32_t(bits >> 32))};
}

// Nothing is stored under the bare key, so Prefs::HasKey(key) does not tell whether a long was
// saved. A refused write is logged but not reported to the caller.
void ExtendedPrefs::SetLong(std::string_view key, int64_t value) {
    LongHalves halves = SplitLong(value);
    std::string k(key);
    StoreInt(k + "_lowBits", halves.lowBits);
    StoreInt(k + "_highBits", halves.highBits);
}

int64_t ExtendedPrefs::GetLong(std::string_view key) {
    return GetLong(key, 0);
}

// The default is split as well, so each half falls back on its own when its entry is missing.
// Rejoining goes through uint32_t to stop a negative low half from spreading ones into the high
// half: low -1294967296 with high 0 gives 3000000000 again.
int64_t ExtendedPrefs::GetLong(std::string_view key, int64_t defaultValue) {
    LongHalves d = SplitLong(defaultValue);
    std::string k(key);
    int32_t low = Prefs::GetInt(k + "_lowBits", d.lowBits);
    int32_t high = Prefs::GetInt(k + "_highBits", d.highBits);
    // The low half is unsigned; the sign lives in the high half only.
    return int64_t((uint64_t(uint32_t(high)) << 32) | uint32_t(low));
}

// --- single vectors (float arrays with the Float marker) ------------------------------------

bool ExtendedPrefs::SetVector2(std::string_view key, Vec2 v) {
    // Written with the Float marker, not Vector2, so the value can be read by GetVector2 or
    // GetFloatArray, while GetVector2Array rejects it as the wrong type.
    return SetFloatArray(key, {v.x, v.y});
}
bool ExtendedPrefs::SetVector3(std::string_view key, Vec3 v) {
    return SetFloatArray(key, {v.x, v.y, v.z});
}
// Stored as x, y, z, w; GetQuaternion depends on this order.
bool ExtendedPrefs::SetQuaternion(std::string_view key, Quat q) {
    return SetFloatArray(key, {q.x, q.y, q.z, q.w});
}
bool ExtendedPrefs::SetColor(std::string_view key, Color c) {
    return SetFloatArray(key, {c.r, c.g, c.b, c.a});
}

Vec2 ExtendedPrefs::GetVector2(std::string_view key) {
    auto f = GetFloatArray(key);
    // A missing, damaged or too short array gives the zero vector. Components beyond the second
    // are ignored.
    return f.size() < 2 ? Vec2(0.f) : Vec2(f[0], f[1]);
}
Vec3 ExtendedPrefs::GetVector3(std::string_view key) {
    auto f = GetFloatArray(key);
    return f.size() < 3 ? Vec3(0.f) : Vec3(f[0], f[1], f[2]);
}
Quat ExtendedPrefs::GetQuaternion(std::string_view key) {
    auto f = GetFloatArray(key);
    // The constructor takes w first while the store keeps it last, hence f[3] in front. The
    // fallback is the identity rotation, since four zeros would not be a rotation at all.
    return f.size() < 4 ? QuatIdentity() : Quat(f[3], f[0], f[1], f[2]);
}
Color ExtendedPrefs::GetColor(std::string_view key) {
    auto f = GetFloatArray(key);
    // The fallback has zero alpha too, unlike an opaque black.
    return f.size() < 4 ? Color(0, 0, 0, 0) : Color(f[0], f[1], f[2], f[3]);
}

// The default is used for an absent key only. If the key exists but its value cannot be read, the
// result is the zero vector from the one-argument form, not d. The three overloads below follow
// the same rule with their own fallbacks.
Vec2 ExtendedPrefs::GetVector2(std::string_view key, Vec2 d) {
    return Prefs::HasKey(key) ? GetVector2(key) : d;
}
Vec3 ExtendedPrefs::GetVector3(std::string_view key, Vec3 d) {
    return Prefs::HasKey(key) ? GetVector3(key) : d;
}
Quat ExtendedPrefs::GetQuaternion(std::string_view key, Quat d) {
    return Prefs::HasKey(key) ? GetQuaternion(key) : d;
}
Color ExtendedPrefs::GetColor(std::string_view key, Color d) {
    return Prefs::HasKey(key) ? GetColor(key) : d;
}

// --- numeric arrays -------------------------------------------------------------------------

template <typename T>
bool ExtendedPrefs::SetValue(std::string_view key, const std::vector<T>& array, ArrayType arrayType,
                             int vectorNumber, ConvertFromFn<T> convert) {
    // One marker byte plus 4 bytes per component: three Vec3 elements need 1 + 4 * 3 * 3 = 37
    // bytes. The size must be exact because the converters copy to the cursor without a bounds
    // check.
    std::vector<uint8_t> bytes(1 + 4 * size_t(vectorNumber) * array.size());
    bytes[0] = uint8_t(arrayType);
    // The cursor still stands where the previous operation left it; without this reset the
    // components would land at the wrong offset.
    Initialize();
    // The index picks the source element, but the cursor picks the destination, so elements have
    // to be converted in ascending order.
    for (size_t i = 0; i < array.size(); ++i) convert(array, bytes, i);
    return SaveBytes(key, bytes);
}

// Appends the decoded elements to the list. On a missing key or a rejected block the list stays as
// it was, which is how the array getters come to return an empty vector.
template <typename T>
void ExtendedPrefs::GetValue(std::string_view key, std::vector<T>& list, ArrayType arrayType,
                             int vectorNumber, ConvertToFn<T> convert) {
    if (!Prefs::HasKey(key)) return;
    auto bytes = LoadBytes(key, Prefs::GetString(key));
    if (!bytes) return;
    const size_t elementSize = 4 * size_t(vectorNumber);
    // The empty test must come first, as size() - 1 would wrap around on an empty block. With two
    // components per element, 17 bytes pass as (17 - 1) / 8 = 2 elements, while 18 bytes are
    // corrupt.
    if (bytes->empty() || (bytes->size() - 1) % elementSize != 0) {
        LogCorrupt(key);
        return;
    }
    // Checked after the size, so a block of another type may be reported as corrupt instead: three
    // floats read as Vec2 leave 12 % 8 = 4 and fail above.
    if ((*bytes)[0] != uint8_t(arrayType)) {
        Log::Error("{} is not a {} array", key, ArrayTypeName(arrayType));
        return;
    }
    Initialize();
    const size_t count = (bytes->size() - 1) / elementSize;
    list.reserve(list.size() + count);
    // The converters do not check for the end of the block; this count, derived from the block
    // size, is what keeps the cursor inside it.
    for (size_t i = 0; i < count; ++i) convert(list, *bytes);
}

// The template bodies live in this source file, so other translation units can link only against
// the element types instantiated here. A new element type needs its own pair of lines.
template bool ExtendedPrefs::SetValue<int32_t>(std::string_view, const std::vector<int32_t>&,
                                               ArrayType, int, ConvertFromFn<int32_t>);
template bool ExtendedPrefs::SetValue<float>(std::string_view, const std::vector<float>&, ArrayType,
                                             int, ConvertFromFn<float>);
template bool ExtendedPrefs::SetValue<Vec2>(std::string_view, const std::vector<Vec2>&, ArrayType,
                                            int, ConvertFromFn<Vec2>);
template bool ExtendedPrefs::SetValue<Vec3>(std::string_view, const std::vector<Vec3>&, ArrayType,
                                            int, ConvertFromFn<Vec3>);
template bool ExtendedPrefs::SetValue<Quat>(std::string_view, const std::vector<Quat>&, ArrayType,
                                            int, ConvertFromFn<Quat>);
template bool ExtendedPrefs::SetValue<Color>(std::string_view, const std::vector<Color>&, ArrayType,
                                             int, ConvertFromFn<Color>);
template void ExtendedPrefs::GetValue<int32_t>(std::string_view, std::vector<int32_t>&, ArrayType,
                                               int, ConvertToFn<int32_t>);
template void ExtendedPrefs::GetValue<float>(std::string_view, std::vector<float>&, ArrayType, int,
                                             ConvertToFn<float>);
template void ExtendedPrefs::GetValue<Vec2>(std::string_view, std::vector<Vec2>&, ArrayType, int,
                                            ConvertToFn<Vec2>);
template void ExtendedPrefs::GetValue<Vec3>(std::string_view, std::vector<Vec3>&, ArrayType, int,
                                            ConvertToFn<Vec3>);
template void ExtendedPrefs::GetValue<Quat>(std::string_view, std::vector<Quat>&, ArrayType, int,
                                            ConvertToFn<Quat>);
template void ExtendedPrefs::GetValue<Color>(std::string_view, std::vector<Color>&, ArrayType, int,
                                             ConvertToFn<Color>);

// In these wrappers the component number must equal the number of 4-byte values the converter
// moves. A smaller number would make the block too short for what is written; a larger one would
// leave unused zero bytes that read back as extra elements.
bool ExtendedPrefs::SetIntArray(std::string_view key, const std::vector<int32_t>& a) {
    return SetValue(key, a, ArrayType::Int32, 1, &ConvertFromInt);
}
bool ExtendedPrefs::SetFloatArray(std::string_view key, const std::vector<float>& a) {
    return SetValue(key, a, ArrayType::Float, 1, &ConvertFromFloat);
}
bool ExtendedPrefs::SetVector2Array(std::string_view key, const std::vector<Vec2>& a) {
    return SetValue(key, a, ArrayType::Vector2, 2, &ConvertFromVector2);
}
bool ExtendedPrefs::SetVector3Array(std::string_view key, const std::vector<Vec3>& a) {
    return SetValue(key, a, ArrayType::Vector3, 3, &ConvertFromVector3);
}
bool ExtendedPrefs::SetQuaternionArray(std::string_view key, const std::vector<Quat>& a) {
    return SetValue(key, a, ArrayType::Quaternion, 4, &ConvertFromQuaternion);
}
bool ExtendedPrefs::SetColorArray(std::string_view key, const std::vector<Color>& a) {
    return SetValue(key, a, ArrayType::Color, 4, &ConvertFromColor);
}

// An empty result can mean a missing key, a stored empty array or an unreadable value; the caller
// cannot tell them apart from the vector alone.
std::vector<int32_t> ExtendedPrefs::GetIntArray(std::string_view key) {
    std::vector<int32_t> list;
    GetValue(key, list, ArrayType::Int32, 1, &ConvertToInt);
    return list;
}
std::vector<float> ExtendedPrefs::GetFloatArray(std::string_view key) {
    std::vector<float> list;
    GetValue(key, list, ArrayType::Float, 1, &ConvertToFloat);
    return list;
}
std::vector<Vec2> ExtendedPrefs::GetVector2Array(std::string_view key) {
    std::vector<Vec2> list;
    GetValue(key, list, ArrayType::Vector2, 2, &ConvertToVector2);
    return list;
}
std::vector<Vec3> ExtendedPrefs::GetVector3Array(std::string_view key) {
    std::vector<Vec3> list;
    GetValue(key, list, ArrayType::Vector3, 3, &ConvertToVector3);
    return list;
}
std::vector<Quat> ExtendedPrefs::GetQuaternionArray(std::string_view key) {
    std::vector<Quat> list;
    GetValue(key, list, ArrayType::Quaternion, 4, &ConvertToQuaternion);
    return list;
}
std::vector<Color> ExtendedPrefs::GetColorArray(std::string_view key) {
    std::vector<Color> list;
    GetValue(key, list, ArrayType::Color, 4, &ConvertToColor);
    return list;
}

// The size applies to the fallback only: a stored array comes back with its own length, and an
// unreadable one comes back empty rather than filled with d.
std::vector<int32_t> ExtendedPrefs::GetIntArray(std::string_view key, int32_t d, int size) {
    return Prefs::HasKey(key) ? GetIntArray(key) : Filled(d, size);
}
std::vector<float> ExtendedPrefs::GetFloatArray(std::string_view key, float d, int size) {
    return Prefs::HasKey(key) ? GetFloatArray(key) : Filled(d, size);
}
std::vector<Vec2> ExtendedPrefs::GetVector2Array(std::string_view key, Vec2 d, int size) {
    return Prefs::HasKey(key) ? GetVector2Array(key) : Filled(d, size);
}
std::vector<Vec3> ExtendedPrefs::GetVector3Array(std::string_view key, Vec3 d, int size) {
    return Prefs::HasKey(key) ? GetVector3Array(key) : Filled(d, size);
}
std::vector<Quat> ExtendedPrefs::GetQuaternionArray(std::string_view key, Quat d, int size) {
    return Prefs::HasKey(key) ? GetQuaternionArray(key) : Filled(d, size);
}
std::vector<Color> ExtendedPrefs::GetColorArray(std::string_view key, Color d, int size) {
    return Prefs::HasKey(key) ? GetColorArray(key) : Filled(d, size);
}
std::vector<bool> ExtendedPrefs::GetBoolArray(std::string_view key, bool d, int size) {
    return Prefs::HasKey(key) ? GetBoolArray(key) : std::vector<bool>(size_t(std::max(size, 0)), d);
}
std::vector<std::string> ExtendedPrefs::GetStringArray(std::string_view key, std::string_view d,
                                                       int size) {
    // The view is turned into an owning string first, so the elements do not refer to the caller's
    // text.
    return Prefs::HasKey(key) ? GetStringArray(key) : Filled(std::string(d), size);
}

// --- boolean arrays -------------------------------------------------------------------------

bool ExtendedPrefs::SetBoolArray(std::string_view key, const std::vector<bool>& array) {
    // The count is stored as an int32_t, so a longer array could not be described by its own
    // header.
    if (array.size() > size_t(std::numeric_limits<int32_t>::max())) {
        Log::Error("Could not store {}: too many elements", key);
        return false;
    }
    // Marker and count take 5 bytes, then the bits are rounded up to whole bytes: 10 booleans need
    // 5 + 17 / 8 = 7 bytes. The vector starts zeroed, so false elements need no write.
    std::vector<uint8_t> bytes(5 + (array.size() + 7) / 8);
    bytes[0] = uint8_t(ArrayType::Bool);
    Initialize();
    // Uses the cursor to fill bytes 1 to 4. The bits after it are addressed directly from byte 5:
    // element 9 goes to byte 6, bit 1, and {true, false, true} gives a first data byte of 5.
    ConvertInt32ToBytes(int32_t(array.size()), bytes);
    for (size_t i = 0; i < array.size(); ++i)
        if (array[i]) bytes[5 + i / 8] |= uint8_t(1u << (i % 8));
    return SaveBytes(key, bytes);
}

std::vector<bool> ExtendedPrefs::GetBoolArray(std::string_view key) {
    if (!Prefs::HasKey(key)) return {};
    auto bytes = LoadBytes(key, Prefs::GetString(key));
    if (!bytes) return {};
    // Marker and count must both be present before either is read.
    if (bytes->size() < 5) {
        LogCorrupt(key);
        return {};
    }
    if ((*bytes)[0] != uint8_t(ArrayType::Bool)) {
        Log::Error("{} is not a boolean array", key);
        return {};
    }
    Initialize();
    const int32_t count = ConvertBytesToInt32(*bytes);
    const size_t storedBits = (bytes->size() - 5) * 8;
    // The sign test comes first, since a negative count cast to size_t would look huge. A 7-byte
    // block holds 16 bits: a count of 20 is accepted and the last 4 elements stay false, but
    // 2000000 exceeds the padding limit of 1048576 and is rejected. A count above that limit is
    // still fine when the block really holds that many bits.
    if (count < 0 || (size_t(count) > storedBits && count > kMaxPaddedBoolCount)) {
        LogCorrupt(key);
        return {};
    }
    std::vector<bool> result(size_t(count), false);
    // Stops the bit loop at the end of the block when the count asks for more than is stored.
    const size_t present = std::min(size_t(count), storedBits);
    for (size_t i = 0; i < present; ++i) result[i] = ((*bytes)[5 + i / 8] >> (i % 8)) & 1;
    return result;
}

// --- text arrays ----------------------------------------------------------------------------

bool ExtendedPrefs::SetStringArray(std::string_view key, const std::vector<std::string>& array) {
    // Both overloads reduce their input to pointers so that one routine does the packing. The
    // pointers refer into the caller's array, which outlives the call, and no text is copied here.
    std::vector<const std::string*> entries;
    entries.reserve(array.size());
    for (auto& s : array) entries.push_back(&s);
    return SetStringArrayEntries(key, entries);
}

bool ExtendedPrefs::SetStringArray(std::string_view key,
                                   const std::vector<std::optional<std::string>>& array) {
    std::vector<const std::string*> entries;
    entries.reserve(array.size());
    // A missing entry becomes a null pointer, which SetStringArrayEntries refuses; an empty string
    // remains a valid entry of length 0.
    for (auto& s : array) entries.push_back(s ? &*s : nullptr);
    return SetStringArrayEntries(key, entries);
}

// Validates and packs in one pass and stores at the very end, so a refused entry leaves the
// previously stored value untouched.
bool ExtendedPrefs::SetStringArrayEntries(std::string_view key,
                                          const std::vector<const std::string*>& entries) {
    std::vector<uint8_t> header(1 + entries.size());
    header[0] = uint8_t(ArrayType::String);
    std::string joined;
    Initialize();
    for (const std::string* entry : entries) {
        if (!entry) {
            Log::Error("Can't save null entries in the string array when setting {}", key);
            return false;
        }
        // Stored as well-formed UTF-8, so the UTF-16 lengths in the header still split the joined
        // text where they did when it was written.
        std::u16string units = utf8::ToUtf16(*entry);
        // Each length has to fit one header byte. It counts UTF-16 units, so a character outside
        // the basic plane, such as most emoji, counts as two.
        if (units.size() >= 256) {
            Log::Error("Strings cannot be longer than 255 characters when setting {}", key);
            return false;
        }
        // Here the cursor walks the header one byte at a time, not in steps of 4.
        header[idx++] = uint8_t(units.size());
        joined += utf8::FromUtf16(units);
    }
    // {"ab", "c"} has the header bytes 3, 2, 1 and is stored as "AwIB|abc". An empty array still
    // gets its marker and the bar: "Aw==|".
    return StoreText(key, Base64Encode(header) + "|" + joined);
}

std::vector<std::string> ExtendedPrefs::GetStringArray(std::string_view key) {
    if (!Prefs::HasKey(key)) return {};
    const std::string text = Prefs::GetString(key);
    // The first bar is the separator even if entries contain bars themselves, because the Base64
    // alphabet has none.
    const size_t bar = text.find('|');
    // Even a header with nothing but the marker takes 4 Base64 characters with padding, so a bar
    // any earlier means damage.
    if (bar == std::string::npos || bar < 4) {
        LogCorrupt(key);
        return {};
    }
    auto header = LoadBytes(key, std::string_view(text).substr(0, bar));
    if (!header) return {};
    if (header->empty()) {
        LogCorrupt(key);
        return {};
    }
    if ((*header)[0] != uint8_t(ArrayType::String)) {
        Log::Error("{} is not a string array", key);
        return {};
    }
    // The lengths count UTF-16 units, so the text has to be widened before it is cut; byte offsets
    // into the UTF-8 text would be wrong for non-ASCII entries.
    const std::u16string units = utf8::ToUtf16(std::string_view(text).substr(bar + 1));
    std::vector<std::string> result;
    result.reserve(header->size() - 1);
    size_t offset = 0;
    Initialize();
    // For "AwIB|abc" the lengths 2 and 1 cut "ab" at offset 0 and "c" at offset 2. The loop is
    // driven by the header, so text left over after the last length is ignored.
    while (idx < header->size()) {
        size_t length = (*header)[idx++];
        // A length reaching past the text discards the entries already cut as well, so callers do
        // not get a partial array.
        if (offset + length > units.size()) {
            LogCorrupt(key);
            return {};
        }
        result.push_back(utf8::FromUtf16(std::u16string_view(units).substr(offset, length)));
        offset += length;
    }
    return result;
}

// --- inspection -----------------------------------------------------------------------------

void ExtendedPrefs::ShowArrayType(std::string_view key) {
    // A text array keeps its marker in the Base64 header before the first "|".
    std::string text = Prefs::GetString(key);
    // Numeric and boolean blocks are pure Base64 without a bar and pass through whole.
    if (size_t bar = text.find('|'); bar != std::string::npos) text.resize(bar);
    auto bytes = LoadBytes(key, text);
    if (bytes && !bytes->empty())
        Log::Info("{} is a {} array", key, ArrayTypeName(ArrayType((*bytes)[0])));
}

// --- element conversions --------------------------------------------------------------------

void ExtendedPrefs::ConvertFromInt(const std::vector<int32_t>& a, std::vector<uint8_t>& bytes,
                                   size_t i) {
    // In this group i selects the element to read, while the write position comes from the shared
    // cursor, which moves on by 4 per component.
    ConvertInt32ToBytes(a[i], bytes);
}
void ExtendedPrefs::ConvertFromFloat(const std::vector<float>& a, std::vector<uint8_t>& bytes,
                                     size_t i) {
    ConvertFloatToBytes(a[i], bytes);
}
void ExtendedPrefs::ConvertFromVector2(const std::vector<Vec2>& a, std::vector<uint8_t>& bytes,
                                       size_t i) {
    // The order of these calls is the stored order, and ConvertToVector2 must read in the same
    // one.
    ConvertFloatToBytes(a[i].x, bytes);
    ConvertFloatToBytes(a[i].y, bytes);
}
void ExtendedPrefs::ConvertFromVector3(const std::vector<Vec3>& a, std::vector<uint8_t>& bytes,
                                       size_t i) {
    ConvertFloatToBytes(a[i].x, bytes);
    ConvertFloatToBytes(a[i].y, bytes);
    ConvertFloatToBytes(a[i].z, bytes);
}
void ExtendedPrefs::ConvertFromQuaternion(const std::vector<Quat>& a, std::vector<uint8_t>& bytes,
                                          size_t i) {
    // w goes last, matching SetQuaternion's order although the Quat constructor takes it first.
    ConvertFloatToBytes(a[i].x, bytes);
    ConvertFloatToBytes(a[i].y, bytes);
    ConvertFloatToBytes(a[i].z, bytes);
    ConvertFloatToBytes(a[i].w, bytes);
}
void ExtendedPrefs::ConvertFromColor(const std::vector<Color>& a, std::vector<uint8_t>& bytes,
                                     size_t i) {
    ConvertFloatToBytes(a[i].r, bytes);
    ConvertFloatToBytes(a[i].g, bytes);
    ConvertFloatToBytes(a[i].b, bytes);
    ConvertFloatToBytes(a[i].a, bytes);
}

void ExtendedPrefs::ConvertToInt(std::vector<int32_t>& list, const std::vector<uint8_t>& bytes) {
    list.push_back(ConvertBytesToInt32(bytes));
}
void ExtendedPrefs::ConvertToFloat(std::vector<float>& list, const std::vector<uint8_t>& bytes) {
    list.push_back(ConvertBytesToFloat(bytes));
}
void ExtendedPrefs::ConvertToVector2(std::vector<Vec2>& list, const std::vector<uint8_t>& bytes) {
    // Read into named locals because C++ does not fix the order in which function arguments are
    // evaluated. With the calls placed directly inside emplace_back, the components could be
    // swapped.
    float x = ConvertBytesToFloat(bytes);
    float y = ConvertBytesToFloat(bytes);
    list.emplace_back(x, y);
}
void ExtendedPrefs::ConvertToVector3(std::vector<Vec3>& list, const std::vector<uint8_t>& bytes) {
    float x = ConvertBytesToFloat(bytes);
    float y = ConvertBytesToFloat(bytes);
    float z = ConvertBytesToFloat(bytes);
    list.emplace_back(x, y, z);
}
void ExtendedPrefs::ConvertToQuaternion(std::vector<Quat>& list,
                                        const std::vector<uint8_t>& bytes) {
    float x = ConvertBytesToFloat(bytes);
    float y = ConvertBytesToFloat(bytes);
    float z = ConvertBytesToFloat(bytes);
    float w = ConvertBytesToFloat(bytes);
    // Back to the constructor's order, with w in front, after reading it last.
    list.emplace_back(w, x, y, z);
}
void ExtendedPrefs::ConvertToColor(std::vector<Color>& list, const std::vector<uint8_t>& bytes) {
    float r = ConvertBytesToFloat(bytes);
    float g = ConvertBytesToFloat(bytes);
    float b = ConvertBytesToFloat(bytes);
    float a = ConvertBytesToFloat(bytes);
    list.emplace_back(r, g, b, a);
}

// Writes through byteBlock at the cursor: 258 becomes the bytes 2, 1, 0, 0 on any machine. The
// caller must have sized the block so that 4 bytes remain at the cursor.
void ExtendedPrefs::ConvertInt32ToBytes(int32_t value, std::vector<uint8_t>& bytes) {
    std::memcpy(byteBlock.data(), &value, 4);
    ToStoredOrder(byteBlock);
    std::memcpy(bytes.data() + idx, byteBlock.data(), 4);
    idx += 4;
}

void ExtendedPrefs::ConvertFloatToBytes(float value, std::vector<uint8_t>& bytes) {
    // Keeps the float's exact bit pattern instead of converting its value: 1.0f is 0x3F800000 and
    // is stored as 00 00 80 3F.
    ConvertInt32ToBytes(std::bit_cast<int32_t>(value), bytes);
}

// The inverse of ConvertInt32ToBytes. The block is const but the cursor still moves, so repeated
// calls yield successive components; the caller must make sure 4 bytes are left.
int32_t ExtendedPrefs::ConvertBytesToInt32(const std::vector<uint8_t>& bytes) {
    std::memcpy(byteBlock.data(), bytes.data() + idx, 4);
    ToStoredOrder(byteBlock);
    idx += 4;
    int32_t value;
    std::memcpy(&value, byteBlock.data(), 4);
    return value;
}

float ExtendedPrefs::ConvertBytesToFloat(const std::vector<uint8_t>& bytes) {
    return std::bit_cast<float>(ConvertBytesToInt32(bytes));
}

bool ExtendedPrefs::SaveBytes(std::string_view key, const std::vector<uint8_t>& bytes) {
    return StoreText(key, Base64Encode(bytes));
}

// Takes the text apart from the key so that callers can pass just the header of a text array; the
// key serves the log message. An empty block is not treated as an error here, so callers test for
// it before reading the marker.
std::optional<std::vector<uint8_t>> ExtendedPrefs::LoadBytes(std::string_view key,
                                                             std::string_view text) {
    auto bytes = Base64Decode(text);
    if (!bytes) LogCorrupt(key);
    return bytes;
}

}  // namespace vorn
