#pragma once
// Richer values on top of the preference store, each packed into one or two plain entries so
// that anything reading the store with the same rules reads the same values:
//   boolean          one integer, 1 or 0
//   64-bit integer   two integers under key + "_lowBits" and key + "_highBits"
//   vectors, colours and numeric arrays
//                    one text: Base64 of [marker byte][4-byte little-endian components...]
//                    (single vectors are float arrays with the Float marker)
//   boolean array    Base64 of [2][count, int32 LE][bits, LSB first, eight to a byte]
//   text array       Base64 of [3][UTF-16 length of each entry] + "|" + the entries joined
//
// Reads of a damaged value log an error and return the empty result; setters return false when
// the store refuses a value. Packing shares one static cursor: main thread only.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace vorn {

enum class ArrayType : uint8_t {
    Float = 0,
    Int32 = 1,
    Bool = 2,
    String = 3,
    Vector2 = 4,
    Vector3 = 5,
    Quaternion = 6,
    Color = 7,
};

// "Float", "Int32", ...; the decimal value for a marker outside the list.
std::string ArrayTypeName(ArrayType type);

struct LongHalves {
    int32_t lowBits = 0;
    int32_t highBits = 0;
};

class ExtendedPrefs {
public:
    static bool SetBool(std::string_view name, bool value);
    static bool GetBool(std::string_view name);
    static bool GetBool(std::string_view name, bool defaultValue);

    static void SetLong(std::string_view key, int64_t value);
    static int64_t GetLong(std::string_view key);
    static int64_t GetLong(std::string_view key, int64_t defaultValue);
    static LongHalves SplitLong(int64_t value);

    static bool SetVector2(std::string_view key, Vec2 value);
    static Vec2 GetVector2(std::string_view key);
    static Vec2 GetVector2(std::string_view key, Vec2 defaultValue);
    static bool SetVector3(std::string_view key, Vec3 value);
    static Vec3 GetVector3(std::string_view key);
    static Vec3 GetVector3(std::string_view key, Vec3 defaultValue);
    static bool SetQuaternion(std::string_view key, Quat value);
    static Quat GetQuaternion(std::string_view key);
    static Quat GetQuaternion(std::string_view key, Quat defaultValue);
    static bool SetColor(std::string_view key, Color value);
    static Color GetColor(std::string_view key);
    static Color GetColor(std::string_view key, Color defaultValue);

    static bool SetIntArray(std::string_view key, const std::vector<int32_t>& array);
    static bool SetFloatArray(std::string_view key, const std::vector<float>& array);
    static bool SetVector2Array(std::string_view key, const std::vector<Vec2>& array);
    static bool SetVector3Array(std::string_view key, const std::vector<Vec3>& array);
    static bool SetQuaternionArray(std::string_view key, const std::vector<Quat>& array);
    static bool SetColorArray(std::string_view key, const std::vector<Color>& array);
    static bool SetBoolArray(std::string_view key, const std::vector<bool>& array);
    static bool SetStringArray(std::string_view key, const std::vector<std::string>& array);
    // A missing entry (nullopt) refuses the whole write, as a null entry does on the phone.
    static bool SetStringArray(std::string_view key,
                               const std::vector<std::optional<std::string>>& array);

    static std::vector<int32_t> GetIntArray(std::string_view key);
    static std::vector<float> GetFloatArray(std::string_view key);
    static std::vector<Vec2> GetVector2Array(std::string_view key);
    static std::vector<Vec3> GetVector3Array(std::string_view key);
    static std::vector<Quat> GetQuaternionArray(std::string_view key);
    static std::vector<Color> GetColorArray(std::string_view key);
    static std::vector<bool> GetBoolArray(std::string_view key);
    static std::vector<std::string> GetStringArray(std::string_view key);

    // A missing key reads as defaultSize copies of defaultValue.
    static std::vector<int32_t> GetIntArray(std::string_view key, int32_t defaultValue,
                                            int defaultSize);
    static std::vector<float> GetFloatArray(std::string_view key, float defaultValue,
                                            int defaultSize);
    static std::vector<Vec2> GetVector2Array(std::string_view key, Vec2 defaultValue,
                                             int defaultSize);
    static std::vector<Vec3> GetVector3Array(std::string_view key, Vec3 defaultValue,
                                             int defaultSize);
    static std::vector<Quat> GetQuaternionArray(std::string_view key, Quat defaultValue,
                                                int defaultSize);
    static std::vector<Color> GetColorArray(std::string_view key, Color defaultValue,
                                            int defaultSize);
    static std::vector<bool> GetBoolArray(std::string_view key, bool defaultValue, int defaultSize);
    static std::vector<std::string> GetStringArray(std::string_view key,
                                                   std::string_view defaultValue, int defaultSize);

    // Logs key + " is a " + marker name + " array" for a stored block that is not empty.
    static void ShowArrayType(std::string_view key);

    // The generic numeric pair behind the six numeric array forms. `vectorNumber` is the count of
    // 4-byte components per element; `convert` moves one element through the shared cursor.
    template <typename T>
    using ConvertFromFn = void (*)(const std::vector<T>& array, std::vector<uint8_t>& bytes,
                                   size_t i);
    template <typename T>
    using ConvertToFn = void (*)(std::vector<T>& list, const std::vector<uint8_t>& bytes);

    template <typename T>
    static bool SetValue(std::string_view key, const std::vector<T>& array, ArrayType arrayType,
                         int vectorNumber, ConvertFromFn<T> convert);
    template <typename T>
    static void GetValue(std::string_view key, std::vector<T>& list, ArrayType arrayType,
                         int vectorNumber, ConvertToFn<T> convert);

    static void ConvertFromInt(const std::vector<int32_t>& array, std::vector<uint8_t>& bytes,
                               size_t i);
    static void ConvertFromFloat(const std::vector<float>& array, std::vector<uint8_t>& bytes,
                                 size_t i);
    static void ConvertFromVector2(const std::vector<Vec2>& array, std::vector<uint8_t>& bytes,
                                   size_t i);
    static void ConvertFromVector3(const std::vector<Vec3>& array, std::vector<uint8_t>& bytes,
                                   size_t i);
    static void ConvertFromQuaternion(const std::vector<Quat>& array, std::vector<uint8_t>& bytes,
                                      size_t i);
    static void ConvertFromColor(const std::vector<Color>& array, std::vector<uint8_t>& bytes,
                                 size_t i);

    static void ConvertToInt(std::vector<int32_t>& list, const std::vector<uint8_t>& bytes);
    static void ConvertToFloat(std::vector<float>& list, const std::vector<uint8_t>& bytes);
    static void ConvertToVector2(std::vector<Vec2>& list, const std::vector<uint8_t>& bytes);
    static void ConvertToVector3(std::vector<Vec3>& list, const std::vector<uint8_t>& bytes);
    static void ConvertToQuaternion(std::vector<Quat>& list, const std::vector<uint8_t>& bytes);
    static void ConvertToColor(std::vector<Color>& list, const std::vector<uint8_t>& bytes);

    // One 4-byte little-endian component at the cursor; the cursor moves on by 4.
    static void ConvertInt32ToBytes(int32_t value, std::vector<uint8_t>& bytes);
    static void ConvertFloatToBytes(float value, std::vector<uint8_t>& bytes);
    static int32_t ConvertBytesToInt32(const std::vector<uint8_t>& bytes);
    static float ConvertBytesToFloat(const std::vector<uint8_t>& bytes);

    // Puts the cursor right behind the marker byte.
    static void Initialize() { idx = 1; }
    // Base64 of the block, stored as a text; false when the store refused it.
    static bool SaveBytes(std::string_view key, const std::vector<uint8_t>& bytes);

private:
    // The stored block under key, or nothing (with the corrupt-file error) when it is not Base64.
    static std::optional<std::vector<uint8_t>> LoadBytes(std::string_view key,
                                                         std::string_view text);
    static bool SetStringArrayEntries(std::string_view key,
                                      const std::vector<const std::string*>& entries);

    static inline size_t idx = 1;
    static inline std::array<uint8_t, 4> byteBlock{};
};

}  // namespace vorn
