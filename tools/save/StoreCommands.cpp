// The plain store commands: hash, get, set, delete, list.
#include <fmt/format.h>

#include <charconv>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>

#include "core/HashedKey.h"
#include "engine/Prefs.h"
#include "tools/save/SaveCommands.h"

namespace vorn::save {
namespace {

const char* KindName(PrefKind kind) {
    switch (kind) {
        case PrefKind::Int:
            return "int";
        case PrefKind::Float:
            return "float";
        case PrefKind::String:
            return "string";
    }
    // No default label, so a compiler can warn when a new kind lacks a case; this line serves only
    // a value outside the enumerators.
    return "?";
}

std::string ValueText(const PrefEntry& e) {
    switch (e.kind) {
        case PrefKind::Int:
            return std::to_string(e.intValue);
        case PrefKind::Float:
            // fmt's "{}" gives the shortest text that reads back as the same float: 0.1f prints as
            // 0.1, where std::to_string would give 0.100000.
            return fmt::format("{}", e.floatValue);
        case PrefKind::String:
            return e.stringValue;
    }
    return {};
}

// Succeeds only when the whole text is one number that fits T. std::from_chars ignores the locale
// and skips no leading blanks, so for int32_t "12" gives 12, while "12x", " 12", "" and
// "3000000000" all give nullopt.
template <typename T>
std::optional<T> ParseNumber(std::string_view text) {
    // from_chars refuses a leading plus, so one is dropped: "+5" parses as 5. "+-5" keeps its plus
    // and therefore fails instead of passing as -5, and a lone "+" fails too.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check is what rejects trailing characters: from_chars itself reports success after
    // reading the 12 of "12x".
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

const bool hashRegistered = RegisterCommand(
    "hash", "Prints the hashed key of TAG", [](CLI::App& command, Context& context) {
        // Shared because CLI11 writes the option during parsing and runs the callback after it,
        // both later than this setup function, whose locals are gone by then.
        auto tag = std::make_shared<std::string>();
        command.add_option("TAG", *tag, "Readable tag")->required();
        // Needs no store, so it works whatever folder is selected.
        command.callback([&context, tag] { context.out << HashedKey::Of(*tag) << "\n"; });
    });

const bool getRegistered = RegisterCommand(
    "get", "Prints the kind and value of KEY", [](CLI::App& command, Context& context) {
        auto key = std::make_shared<std::string>();
        command.add_option("KEY", *key)->required();
        command.callback([&context, key] {
            // OpenStore has already printed the reason and set the exit code, so returning is
            // enough.
            if (!context.OpenStore(true)) return;
            auto entry = Prefs::Find(*key);
            if (!entry) return context.Fail(EXIT_NOT_FOUND, "\"" + *key + "\" is not in the store");
            context.out << KindName(entry->kind) << " " << ValueText(*entry) << "\n";
        });
    });

// The value is parsed in full before the store is opened, so a malformed number ends with exit 2
// without touching the folder. Only then is the store opened for writing, and a missing one is
// accepted, unlike in the other store commands.
const bool setRegistered = RegisterCommand(
    "set", "Stores VALUE under KEY as an int, a float or a string",
    [](CLI::App& command, Context& context) {
        struct Args {
            std::string key, kind, value;
        };
        auto args = std::make_shared<Args>();
        command.add_option("KEY", args->key)->required();
        command.add_option("KIND", args->kind, "int, float or string")
            ->required()
            ->check(CLI::IsMember({"int", "float", "string"}));
        command.add_option("VALUE", args->value)->required();
        command.callback([&context, args] {
            std::optional<int32_t> i;
            std::optional<float> f;
            // The assignment inside the condition is intended: it runs only for kind "int" and
            // leaves i filled for the choice of setter below.
            if (args->kind == "int" && !(i = ParseNumber<int32_t>(args->value)))
                return context.Fail(EXIT_MALFORMED, "Malformed int value \"" + args->value +
                                                        "\" (a 32-bit integer is expected)");
            if (args->kind == "float" && !(f = ParseNumber<float>(args->value)))
                return context.Fail(EXIT_MALFORMED,
                                    "Malformed float value \"" + args->value + "\"");
            if (!context.OpenStore(false, true)) return;
            try {
                // The filled optional picks the setter. These tests ask whether a number was
                // parsed, not whether it is nonzero, so an int 0 is still stored as an int; kind
                // "string" leaves both empty and falls through to the last branch.
                if (i)
                    Prefs::SetInt(args->key, *i);
                else if (f)
                    Prefs::SetFloat(args->key, *f);
                else
                    Prefs::SetString(args->key, args->value);
            } catch (const std::exception& e) {
                // An exception from a setter becomes a message and exit 1 instead of leaving the
                // callback.
                context.Fail(EXIT_NOT_FOUND, std::string("Could not store the value: ") + e.what());
            }
        });
    });

const bool deleteRegistered = RegisterCommand(
    "delete", "Removes KEY from the store", [](CLI::App& command, Context& context) {
        auto key = std::make_shared<std::string>();
        command.add_option("KEY", *key)->required();
        command.callback([&context, key] {
            if (!context.OpenStore(true, true)) return;
            // Tested first so that an absent key and a failed deletion get different messages,
            // though both exit with 1.
            if (!Prefs::HasKey(*key))
                return context.Fail(EXIT_NOT_FOUND, "\"" + *key + "\" is not in the store");
            if (!Prefs::DeleteKey(*key))
                context.Fail(EXIT_NOT_FOUND,
                             "\"" + *key + "\" could not be deleted (see the error above)");
        });
    });

const bool listRegistered = RegisterCommand(
    "list", "Prints every key with its kind and value, one per line",
    [](CLI::App& command, Context& context) {
        command.callback([&context] {
            if (!context.OpenStore(true)) return;
            // Differs from get, which prints a string raw. Here dump's indent of -1 keeps the text
            // on one line, and the replace handler substitutes invalid UTF-8, which would
            // otherwise make dump throw and cut the listing short.
            for (const PrefEntry& e : Prefs::All()) {
                // Texts are quoted as JSON so a value with a line break stays on its line.
                std::string value =
                    e.kind == PrefKind::String
                        ? nlohmann::json(e.stringValue)
                              .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                        : ValueText(e);
                context.out << e.key << "\t" << KindName(e.kind) << " " << value << "\n";
            }
        });
    });

}  // namespace
}  // namespace vorn::save
