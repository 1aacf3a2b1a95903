/*
 * Merges, measures, compares, prints and reads property tables. The functions work on the tables
 * passed in and keep no state; only MergeProperties changes a table. Most choose by the value's
 * type, which is its index in the variant, so PropertyType and the variant must keep the same
 * order.
 */
#include "platform/net/Properties.h"

#include <fmt/format.h>

namespace vorn {

void MergeProperties(Properties& target, const Properties& update) {
    for (const auto& [key, value] : update) {
        // The null itself is not stored, and removing an absent key does nothing.
        if (IsNull(value)) {
            target.erase(key);
        } else {
            target.insert_or_assign(key, value);
        }
    }
}

size_t PropertyByteSize(const std::string& key, const PropertyValue& value) {
    // One byte for the type tag, then the payload: key "hp" with an INT costs 2 + 1 + 4 = 7. A
    // null costs only key and tag.
    size_t size = key.size() + 1;
    switch (TypeOf(value)) {
        case PropertyType::NONE:
            break;
        case PropertyType::BOOL:
            size += 1;
            break;
        case PropertyType::INT:
        case PropertyType::FLOAT:
            size += 4;
            break;
        case PropertyType::LONG:
        case PropertyType::DOUBLE:
            size += 8;
            break;
        case PropertyType::STRING:
            size += std::get<std::string>(value).size();
            break;
    }
    return size;
}

size_t PropertiesByteSize(const Properties& props) {
    size_t total = 0;
    for (const auto& [key, value] : props) total += PropertyByteSize(key, value);
    return total;
}

bool PropertiesMatch(const Properties& actual, const Properties& expected) {
    for (const auto& [key, value] : expected) {
        auto it = actual.find(key);
        // Variants of different types are unequal, so INT 1 does not match LONG 1. An empty
        // `expected` matches any table.
        if (it == actual.end() || it->second != value) return false;
    }
    return true;
}

std::string PropertyToString(const PropertyValue& value) {
    switch (TypeOf(value)) {
        case PropertyType::NONE:
            return "null";
        case PropertyType::BOOL:
            return std::get<bool>(value) ? "true" : "false";
        case PropertyType::INT:
            return std::to_string(std::get<int32_t>(value));
        case PropertyType::LONG:
            return std::to_string(std::get<int64_t>(value));
        case PropertyType::FLOAT:
            return fmt::format("{}", std::get<float>(value));
        case PropertyType::DOUBLE:
            return fmt::format("{}", std::get<double>(value));
        case PropertyType::STRING: {
            const auto& s = std::get<std::string>(value);
            if (s.size() <= 40) return fmt::format("\"{}\"", s);
            return fmt::format("\"{}...\" ({} bytes)", s.substr(0, 40), s.size());
        }
    }
    return "?";
}

std::string PropertiesToString(const Properties& props) {
    std::string out = "{";
    size_t shown = 0;
    for (const auto& [key, value] : props) {
        // Ten entries print as eight and ", ... 2 more"; exactly eight print in full.
        if (shown == 8) {
            out += fmt::format(", ... {} more", props.size() - shown);
            break;
        }
        if (shown++) out += ", ";
        out += key + ": " + PropertyToString(value);
    }
    return out + "}";
}

const std::string* FindString(const Properties& props, std::string_view key) {
    auto it = props.find(key);
    if (it == props.end()) return nullptr;
    // Points into `props`, so it is valid only while that entry exists; null if the value isn't a
    // string.
    return std::get_if<std::string>(&it->second);
}

bool TryGetInt(const Properties& props, std::string_view key, int32_t& out) {
    auto it = props.find(key);
    if (it == props.end()) return false;
    // No conversion: a LONG fails as well. On failure `out` is untouched, so the caller's preset
    // value serves as the fallback.
    if (auto* i = std::get_if<int32_t>(&it->second)) {
        out = *i;
        return true;
    }
    return false;
}

}  // namespace vorn
