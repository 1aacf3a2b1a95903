#pragma once
// Custom properties of rooms and players: a table of typed values by key.
// A NULL value in an update removes the key (the merge rule everyone uses).
#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace vorn {

using PropertyValue =
    std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string>;
using Properties = std::map<std::string, PropertyValue, std::less<>>;

// Wire type tags, in variant order.
enum class PropertyType : uint8_t {
    NONE = 0,
    BOOL = 1,
    INT = 2,
    LONG = 3,
    FLOAT = 4,
    DOUBLE = 5,
    STRING = 6
};

inline PropertyType TypeOf(const PropertyValue& v) {
    return static_cast<PropertyType>(v.index());
}
inline bool IsNull(const PropertyValue& v) {
    return v.index() == 0;
}

// Applies an update: NULL removes, anything else replaces.
void MergeProperties(Properties& target, const Properties& update);
// Bytes the table costs against the size limits (keys plus value payloads).
size_t PropertiesByteSize(const Properties& props);
size_t PropertyByteSize(const std::string& key, const PropertyValue& value);
// Every key of `expected` is present in `actual` with an equal value of the same type.
bool PropertiesMatch(const Properties& actual, const Properties& expected);
// Short text for logs; long strings are cut.
std::string PropertyToString(const PropertyValue& value);
std::string PropertiesToString(const Properties& props);

// Typed reads with a fallback for absent or differently typed values.
const std::string* FindString(const Properties& props, std::string_view key);
bool TryGetInt(const Properties& props, std::string_view key, int32_t& out);

}  // namespace vorn
