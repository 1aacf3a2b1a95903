// tuning: shows a car's stored tuning state, or applies a tuning-state string to that car's
// model (built headless, saving off) and shows what the game made of it.
#include <fmt/format.h>

#include <algorithm>
#include <iostream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>

#include "app/cars/CarTemplates.h"
#include "core/ContentSettings.h"
#include "engine/Base64.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/render/Png.h"
#include "garage/CarTuningController.h"
#include "tools/save/SaveCommands.h"

namespace vorn::save {
namespace {

using Tuning = CarTuningController;

// Returns a complete JSON string literal, surrounding quotes included, so callers insert it
// without adding their own. Invalid UTF-8 is replaced, because dump's default is to throw on it.
std::string Quote(std::string_view s) {
    return nlohmann::json(std::string(s))
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Declared size of an encoded decal, from its first bytes only.
std::string DecalSize(std::string_view encoded) {
    // Base64 turns 4 characters into 3 bytes, so 44 characters give 33 bytes: the 8-byte PNG
    // signature plus the 25-byte IHDR chunk that holds the size. Dividing and multiplying by 4
    // cuts a shorter text to whole groups, for example 30 characters to 28.
    auto head = Base64Decode(encoded.substr(0, std::min<size_t>(encoded.size(), 44) / 4 * 4));
    auto header = head ? Png::ReadHeader(*head) : std::nullopt;
    // Undecodable text and a bad header end alike in null sizes, so the decal keeps its place in
    // the array.
    if (!header) return "{\"width\":null,\"height\":null}";
    return fmt::format("{{\"width\":{},\"height\":{}}}", header->width, header->height);
}

// Same JSON shape as DecalSize, but measured on textures already loaded in the model. A null
// texture yields null sizes instead of being skipped, so array positions still match the slots.
std::string DecalSizes(const std::vector<std::shared_ptr<Texture2D>>& textures) {
    std::string out = "[";
    for (size_t i = 0; i < textures.size(); ++i) {
        if (i) out += ",";
        if (!textures[i]) {
            out += "{\"width\":null,\"height\":null}";
            continue;
        }
        out += fmt::format("{{\"width\":{},\"height\":{}}}", textures[i]->width(),
                           textures[i]->height());
    }
    return out + "]";
}

// The parts shop's stored choice for the car, when there is one: installed digits and the
// unlocked flags of each category, under the car's number in the catalogue.
std::string InstalledParts(const std::string& carId) {
    const auto& all = CarTemplates::All();
    int number = -1;
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].carId == carId) number = int(i);
    if (number < 0) return "";
    const std::string installedKey = fmt::format("InstalledParts{}", number);
    if (!Prefs::HasKey(installedKey)) return "";
    std::string out = fmt::format(",\"installedParts\":{},\"unlockedParts\":[",
                                  Quote(Prefs::GetString(installedKey, "")));
    for (int c = 0; c < 9; ++c)
        out +=
            (c ? "," : "") + Quote(Prefs::GetString(fmt::format("LockedParts{}{}", number, c), ""));
    out += "]";
    // The body colour the shop stored with the parts.
    const std::string colorKey = fmt::format("CarColor{}", number);
    if (Prefs::HasKey(colorKey)) out += fmt::format(",\"carColor\":{}", Prefs::GetInt(colorKey, 0));
    return out;
}

// Checks the stored text field by field and prints one JSON object only when all of it could be
// read; otherwise the output is a message and exit 1. The fields, separated by '|', are body
// colour, number, wheel colour, tint and decals.
void ShowStored(Context& context, const std::string& carId) {
    if (!context.OpenStore(true)) return;
    const std::string key = Tuning::TuningPrefsTagOf(carId);
    if (!Prefs::HasKey(key)) {
        context.out << "No tuning state stored for car " << carId << "\n";
        context.exitCode = EXIT_NOT_FOUND;
        return;
    }
    const std::string state = Prefs::GetString(key, "");
    // Decals are embedded as base64 and can make the state very long, so the message quotes at
    // most its first 300 characters.
    auto unreadable = [&](const std::string& why) {
        context.Fail(EXIT_NOT_FOUND,
                     fmt::format("The stored tuning state of {} cannot be read ({}): {}", carId,
                                 why, state.size() > 300 ? state.substr(0, 300) + "..." : state));
    };
    auto fields = Tuning::SplitFirst(state, '|', 5);
    // Everything below indexes up to fields[4], so this check must stay ahead of it.
    if (fields.size() < 5) return unreadable(fmt::format("{} fields, not 5", fields.size()));
    int color = 0, wheelColor = 0;
    float tone = 0;
    if (!Tuning::ParseInt(fields[0], color)) return unreadable("body colour is not a number");
    if (!Tuning::ParseInt(fields[2], wheelColor)) return unreadable("wheel colour is not a number");
    if (!Tuning::ParseTone(fields[3], tone)) return unreadable("tint is not a number");

    std::string decalField;
    // Brackets are dropped wherever they occur: "[F-abc_def]" becomes "F-abc_def", which then
    // separates into the flag F and the textures abc and def.
    for (char c : fields[4])
        if (c != '[' && c != ']') decalField += c;
    auto decalParts = Tuning::SplitFirst(decalField, '-', 2);
    bool hasDecals = Tuning::ParseBool(decalParts[0]);
    std::string decals = "[";
    if (hasDecals && decalParts.size() > 1) {
        // Textures are joined by '_', so there is one more than there are separators: "abc_def"
        // has one and counts as 2. Neither '_' nor '-' belongs to the standard base64 alphabet, so
        // they cannot occur inside such a texture.
        const size_t count =
            size_t(std::count(decalParts[1].begin(), decalParts[1].end(), '_')) + 1;
        // Checked before any decal is decoded, so an oversized list costs no more than the count.
        if (count > Tuning::MAX_DECAL_TEXTURES)
            return unreadable(fmt::format("{} decal textures, at most {} allowed", count,
                                          Tuning::MAX_DECAL_TEXTURES));
        auto encoded = Tuning::SplitFirst(decalParts[1], '_', count);
        for (size_t i = 0; i < encoded.size(); ++i)
            decals += (i ? "," : "") + DecalSize(encoded[i]);
    }
    decals += "]";
    // The doubled braces are fmt's escape for literal ones. The tint is limited to 0..1 for
    // display, and length is the size of the whole stored string in bytes.
    context.out << fmt::format(
        "{{\"car\":{},\"key\":{},\"colorIndex\":{},\"number\":{},\"wheelColor\":{},\"tone\":{},"
        "\"hasDecals\":{},\"decals\":{},\"length\":{}{}}}\n",
        Quote(carId), Quote(key), color, Quote(fields[1]), wheelColor,
        Tuning::FormatTone(Clamp01(tone)), hasDecals ? "true" : "false", decals, state.size(),
        InstalledParts(carId));
}

// Builds the car's model, applies the string and reports the values the controller then holds, so
// the output shows the effect of the string and not a parse of it. The in-memory store has to be
// opened before the catalogue and the model, which may read preferences as they are built.
void ApplyString(Context& context, const std::string& carId, std::string state) {
    if (state == "-") state.assign(std::istreambuf_iterator<char>(std::cin), {});
    // Nothing of the player's store is touched: the model reads and writes an empty one.
    Prefs::OpenInMemory();
    // Keeps log lines out of the console while the model is built and changed. Each way out of
    // this function switches it back on, and a new early return must do so too.
    Log::SetConsoleEnabled(false);
    CarTemplates::Register();
    ContentSettings::ResetInstance();
    auto* catalogue = ContentSettings::Instance();
    // A null catalogue and an unknown id both leave car null; the message below tells them apart
    // by testing catalogue again.
    CarState* car = catalogue ? catalogue->FindCarById(carId) : nullptr;
    if (!car || !car->garageModel) {
        Log::SetConsoleEnabled(true);
        return context.Fail(EXIT_NOT_FOUND, catalogue
                                                ? "No car " + carId + " in the catalogue"
                                                : std::string("The car catalogue is missing"));
    }
    Engine engine;
    // Cleared on the source model, before it is instantiated, so the setting is already in place
    // when the copy is made.
    if (auto* t = car->garageModel->GetComponent<Tuning>()) t->saveInPrefs = false;
    Node* model = car->InstantiateGarageModel(Vec3(0.f), QuatIdentity());
    auto* tuning = model ? model->GetComponent<Tuning>() : nullptr;
    if (!tuning) {
        Log::SetConsoleEnabled(true);
        return context.Fail(EXIT_NOT_FOUND, "The model of " + carId + " has no tuning controller");
    }

    // Created only now, so the lines reported below come from applying the string and not from
    // building the model.
    LogCapture capture;
    tuning->ApplyTuningState(state);
    Log::SetConsoleEnabled(true);
    // The verdict is taken from the log, so this text must match the controller's message exactly,
    // spelling included. If the message changed there alone, a refused string would be reported as
    // accepted.
    const bool accepted = !capture.Contains(" : Cannot deserrialize tuning state ");

    context.out << fmt::format(
        "{{\"car\":{},\"accepted\":{},\"colorIndex\":{},\"number\":{},\"wheelColor\":{},\"tone\":{}"
        ","
        "\"hasDecals\":{},\"decals\":{},\"wheelIndex\":{},\"spoilerIndex\":{},\"hoodIndex\":{},"
        "\"clirrensValue\":{}}}\n",
        Quote(carId), accepted ? "true" : "false", tuning->ColorIndex, Quote(tuning->Number),
        tuning->WheelColor, Tuning::FormatTone(tuning->ToneValue),
        tuning->decalState.hasDecals ? "true" : "false", DecalSizes(tuning->decalState.textures),
        tuning->WheelIndex, tuning->SpoilerIndex, tuning->HoodIndex,
        Tuning::FormatTone(tuning->ClirrensValue));
    // The captured lines follow the JSON object, which therefore stays alone on the first line.
    // They are printed for accepted strings as well.
    for (const LogLine& line : capture.Lines())
        context.out << LogLevelName(line.level) << ": " << line.text << "\n";
    // The game refused the string (and went back to the last applied look): not a success.
    if (!accepted)
        context.Fail(EXIT_NOT_FOUND, "The tuning state was rejected (see the log lines above)");
}

const bool tuningRegistered = RegisterCommand(
    "tuning", "Shows a car's stored tuning state, or what applying a tuning-state string gives",
    [](CLI::App& command, Context& context) {
        struct Args {
            std::string car;
            std::string apply;
            // Kept apart from the text so that --apply with an empty string still applies it,
            // instead of looking like a missing option and showing the stored state.
            bool hasApply = false;
        };
        auto args = std::make_shared<Args>();
        command.add_option("CARID", args->car, "Catalogue id of the car")->required();
        command.add_option_function<std::string>(
            "--apply",
            [args](const std::string& s) {
                args->apply = s;
                args->hasApply = true;
            },
            "Tuning-state string to apply to the car's model (\"-\" reads it from standard input)");
        command.callback([&context, args] {
            if (args->hasApply)
                ApplyString(context, args->car, args->apply);
            else
                ShowStored(context, args->car);
        });
    });

}  // namespace
}  // namespace vorn::save
