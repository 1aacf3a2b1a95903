// decode: shows a value packed by ExtendedPrefs as JSON. The reading goes through ExtendedPrefs
// itself, so the tool sees exactly what the game sees, damaged values included.
#include <fmt/format.h>

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>

#include "core/ExtendedPrefs.h"
#include "engine/Base64.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "tools/save/SaveCommands.h"

namespace vorn::save {
namespace {

// Shortest text that reads back as the same float; JSON has no NaN or infinity.
std::string Number(float f) {
    // fmt would print a non-finite value as nan or inf, which a JSON parser rejects. 0.1f comes
    // out as 0.1, not as the longer digits of its double value.
    return std::isfinite(f) ? fmt::format("{}", f) : "null";
}

// With the replace handler, bytes that are not valid UTF-8 become the replacement character; the
// default handler would throw, and a damaged string could not be shown.
std::string Quote(const std::string& s) {
    return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string Json(float f) {
    return Number(f);
}
std::string Json(int32_t i) {
    return std::to_string(i);
}
// A bare string literal passed to Json would land here, since pointer to bool beats the conversion
// to std::string. Text has to arrive as a std::string.
std::string Json(bool b) {
    return b ? "true" : "false";
}
std::string Json(const std::string& s) {
    return Quote(s);
}
std::string Json(Vec2 v) {
    return fmt::format("{{\"x\":{},\"y\":{}}}", Number(v.x), Number(v.y));
}
std::string Json(Vec3 v) {
    return fmt::format("{{\"x\":{},\"y\":{},\"z\":{}}}", Number(v.x), Number(v.y), Number(v.z));
}
std::string Json(Quat q) {
    return fmt::format("{{\"x\":{},\"y\":{},\"z\":{},\"w\":{}}}", Number(q.x), Number(q.y),
                       Number(q.z), Number(q.w));
}
std::string Json(Color c) {
    return fmt::format("{{\"r\":{},\"g\":{},\"b\":{},\"a\":{}}}", Number(c.r), Number(c.g),
                       Number(c.b), Number(c.a));
}
// The overloads for single items must stay above this template: a call on a float or bool is
// resolved only among functions already declared here. Items {1, 2.5} give [1,2.5], and an empty
// vector gives [].
template <typename T>
std::string Json(const std::vector<T>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ",";
        // A vector<bool> may hand out a proxy instead of a bool; converting to T first keeps the
        // overload choice exact.
        out += Json(T(items[i]));
    }
    return out + "]";
}

// The type is quoted here but the value is inserted as it stands, so it must already be JSON, as
// the Json overloads return it.
std::string Document(std::string_view type, const std::string& value) {
    return fmt::format("{{\"type\":{},\"value\":{}}}", Quote(std::string(type)), value);
}

// Runs a read with the console quiet; the game's error lines become the tool's error output.
template <typename Read>
std::optional<std::string> Guarded(Context& context, Read&& read) {
    // The capture has to exist before the read starts, since the log lines are the only sign of
    // failure looked at here.
    LogCapture capture;
    Log::SetConsoleEnabled(false);
    std::string result = read();
    Log::SetConsoleEnabled(true);
    bool failed = false;
    for (const LogLine& line : capture.Lines()) {
        // Warnings and lower levels are dropped: they are neither printed nor counted as a
        // failure.
        if (line.level < LogLevel::Error) continue;
        context.err << line.text << "\n";
        failed = true;
    }
    // One error line is enough to discard the result, even though the getter did return something,
    // so a damaged value never reaches the output as if it were good.
    if (failed) {
        context.exitCode = EXIT_NOT_FOUND;
        return std::nullopt;
    }
    return result;
}

// The text is used only to choose a reader; the getters then fetch the value again by key. An
// empty result means the error text and exit code are already set.
std::optional<std::string> DecodeText(Context& context, const std::string& key,
                                      const std::string& text, const std::string& as) {
    using EP = ExtendedPrefs;
    // The bar is not in the Base64 alphabet, so it cannot occur in a packed block and is tested
    // before decoding. The --as choice plays no part on this path.
    if (text.find('|') != std::string::npos)
        return Guarded(context, [&] { return Document("String", Json(EP::GetStringArray(key))); });
    auto bytes = Base64Decode(text);
    // Not Base64, or an empty block: let the reader report it the way the game does.
    if (!bytes || bytes->empty())
        return Guarded(context, [&] { return Document("Float", Json(EP::GetFloatArray(key))); });

    // The first byte names the element type. The check above guarantees that it exists.
    const auto marker = ArrayType((*bytes)[0]);
    const std::string name = ArrayTypeName(marker);
    if (!as.empty()) {
        // Only a float array can be read as a single value; a block marked Vector3, for example,
        // is refused even with --as vector3.
        if (marker != ArrayType::Float) {
            context.Fail(EXIT_NOT_FOUND,
                         key + " holds a " + name + " array, not a single vector or colour");
            return std::nullopt;
        }
        return Guarded(context, [&] {
            // The getter runs first so a damaged block reports before anything is printed.
            if (as == "vector2") return Document("Vector2", Json(EP::GetVector2(key)));
            if (as == "vector3") return Document("Vector3", Json(EP::GetVector3(key)));
            if (as == "quaternion") return Document("Quaternion", Json(EP::GetQuaternion(key)));
            // Only color is left here, because the option's IsMember check admits just four names.
            return Document("Color", Json(EP::GetColor(key)));
        });
    }
    // The marker is cast from a raw byte and may match no enumerator; such a value falls out of
    // the switch to the failure below.
    switch (marker) {
        case ArrayType::Float:
            return Guarded(context, [&] { return Document(name, Json(EP::GetFloatArray(key))); });
        case ArrayType::Int32:
            return Guarded(context, [&] { return Document(name, Json(EP::GetIntArray(key))); });
        case ArrayType::Bool:
            return Guarded(context, [&] { return Document(name, Json(EP::GetBoolArray(key))); });
        case ArrayType::String:
            return Guarded(context, [&] { return Document(name, Json(EP::GetStringArray(key))); });
        case ArrayType::Vector2:
            return Guarded(context, [&] { return Document(name, Json(EP::GetVector2Array(key))); });
        case ArrayType::Vector3:
            return Guarded(context, [&] { return Document(name, Json(EP::GetVector3Array(key))); });
        case ArrayType::Quaternion:
            return Guarded(context,
                           [&] { return Document(name, Json(EP::GetQuaternionArray(key))); });
        case ArrayType::Color:
            return Guarded(context, [&] { return Document(name, Json(EP::GetColorArray(key))); });
    }
    context.Fail(EXIT_NOT_FOUND,
                 fmt::format("{} holds a block with the unknown marker {}", key, name));
    return std::nullopt;
}

// Looks the key up in the store and prints one JSON document, or reports why it cannot.
void Decode(Context& context, const std::string& key, const std::string& as) {
    if (!context.OpenStore(true)) return;
    auto entry = Prefs::Find(key);
    if (!entry) {
        // A 64-bit value lives under two suffixed keys, so the plain key is missing for it. Either
        // half is enough to try the read, and an entry under the plain key itself takes
        // precedence.
        if (Prefs::HasKey(key + "_lowBits") || Prefs::HasKey(key + "_highBits")) {
            context.out << Document("long", std::to_string(ExtendedPrefs::GetLong(key))) << "\n";
            return;
        }
        return context.Fail(EXIT_NOT_FOUND, "\"" + key + "\" is not in the store");
    }
    switch (entry->kind) {
        case PrefKind::Int:
            // Booleans are kept as the integers 0 and 1, so 1 prints as true, while 2 is refused
            // rather than rounded to true.
            if (entry->intValue != 0 && entry->intValue != 1)
                return context.Fail(EXIT_NOT_FOUND,
                                    fmt::format("{} holds the integer {}, which is not a boolean "
                                                "(0 or 1); see it with get",
                                                key, entry->intValue));
            context.out << Document("boolean", Json(entry->intValue == 1)) << "\n";
            return;
        case PrefKind::Float:
            return context.Fail(EXIT_NOT_FOUND,
                                key + " holds a plain float, not a packed value; see it with get");
        case PrefKind::String:
            if (auto doc = DecodeText(context, key, entry->stringValue, as))
                context.out << *doc << "\n";
            return;
    }
}

// Initialising this constant registers the command before main's body runs. The lambda itself is
// called later, when Run builds the command line.
const bool decodeRegistered = RegisterCommand(
    "decode", "Decodes a boolean, 64-bit, vector, colour or array value and prints it as JSON",
    [](CLI::App& command, Context& context) {
        struct Args {
            std::string key, as;
        };
        // The callback fires during parsing, after this lambda has returned, so the option targets
        // are held by a shared pointer that the callback keeps alive.
        auto args = std::make_shared<Args>();
        command
            .add_option("KEY", args->key,
                        "Key; for a 64-bit value, the key without _lowBits/_highBits")
            ->required();
        command
            .add_option("--as", args->as,
                        "Read a float array as one vector2, vector3, quaternion or color")
            ->check(CLI::IsMember({"vector2", "vector3", "quaternion", "color"}));
        command.callback([&context, args] { Decode(context, args->key, args->as); });
    });

}  // namespace
}  // namespace vorn::save
