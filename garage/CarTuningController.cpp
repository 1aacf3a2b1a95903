#include "garage/CarTuningController.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/HashedKey.h"
#include "engine/Base64.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/render/RenderTexture.h"
#include "garage/ActiveBelow.h"
#include "garage/CarNumber.h"
#include "garage/CustomizableToneRenderer.h"
#include "garage/PaintObject.h"
#include "garage/TextureSerializer.h"

namespace vorn {
namespace {

bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Hostile strings can be megabytes long; the log gets their start.
std::string ForLog(std::string_view input) {
    constexpr size_t MAX_LOGGED = 4096;
    if (input.size() <= MAX_LOGGED) return std::string(input);
    return fmt::format("{}... ({} characters)", input.substr(0, MAX_LOGGED), input.size());
}

float SafeClamp01(float v) {
    // NaN becomes 0, since NaN differs from itself and GetChanges would report it even right after
    // Apply. Adding 0 turns a negative zero into a plain one.
    return std::isnan(v) ? 0.f : Clamp01(v) + 0.f;
}

}  // namespace

std::string CarTuningController::DisplayName() const {
    return node() ? node()->name : "";
}

void CarTuningController::OnEnable() {
    // The defaults go in before any stored string is applied, because a rejected string ends in
    // Reset, which reads these values.
    lastWheelIndex = defaultWheel;
    lastWheelColor = defaultWheelColor;
    lastClirrensValue = defaultClirrens;
    lastToneValue = defaultTone;
    lastColorIndex = defaultColor;
    lastNumber = defaultNumber;
    lastSpoilerIndex = defaultSpoiler;
    lastHoodIndex = defaultHood;

    if (customizeColor)
        for (int i = 0; i < int(colors.size()); ++i) colors[size_t(i)].Init(i);
    if (customizeWheelColor)
        for (int i = 0; i < int(wheelColors.size()); ++i) wheelColors[size_t(i)].Init(i);
    if (customizeTone) {
        // Emptied first so that enabling again does not list a renderer twice. This has to precede
        // ApplyTuningState, whose SetTone walks the list.
        toner.renderers.clear();
        for (auto* r : ActiveBelow<CustomizableToneRenderer>(node()))
            toner.renderers.emplace_back(r);
    }
    // A car with nothing stored yields an empty string, which fails as a body colour and so ends
    // in Reset with the defaults. With saveInPrefs off, the current values are left as they are.
    if (saveInPrefs) ApplyTuningState(TuningState());
}

void CarTuningController::SetCarColor(int index) {
    if (index < 0 || index >= int(colors.size())) return;
    ColorIndex = index;
    const ColorState& cs = colors[size_t(index)];
    for (auto& painter : tuningPainters)
        if (painter) painter->SetColor(cs.customTuningColor ? cs.tuningColor : cs.color);
    if (auto* own = GetComponent<CarPainter>()) {
        own->SetColor(cs);
    } else {
        Log::Warning("{} : {} : Cannot find CarPainter!", DisplayName(), DisplayName());
    }
}

bool CarTuningController::SetWheelColor(int index) {
    if (index < 0 || index >= int(wheelColors.size())) {
        Log::Warning("{} : wheel colour {} is not in the list of {}", DisplayName(), index,
                     wheelColors.size());
        return false;
    }
    WheelColor = index;
    if (wheelsPainter) wheelsPainter->SetColor(wheelColors[size_t(index)]);
    return true;
}

void CarTuningController::SetTone(float value) {
    ToneValue = SafeClamp01(value);
    if (!toner.material) return;
    MaterialPtr tint = toner.useClose ? Material::Instantiate(*toner.material) : toner.material;
    Color c = tint->color();
    if (hasFilm) c = Color(filmColor.r, filmColor.g, filmColor.b, c.a);
    c.a = ToneValue;
    tint->SetColor(c);
    for (auto& holder : toner.renderers) {
        if (!holder) continue;
        auto* renderer = holder->Renderer();
        if (!renderer) continue;
        if (auto m = renderer->GetMaterial(holder->materialIndex))
            m->CopyPropertiesFromMaterial(*tint);
    }
}

void CarTuningController::SetFilm(const Color& film) {
    hasFilm = true;
    filmColor = film;
    SetTone(ToneValue);
}

void CarTuningController::SetWheelsClirrens(float value) {
    ClirrensValue = SafeClamp01(value);
}

void CarTuningController::SetNumber(const std::string& text) {
    // The plate shows only what it can carry, and "|" (the string's separator) is never kept.
    Number = CarNumber::PlateText(text);
    for (auto* plate : ActiveBelow<CarNumber>(node())) plate->SetText(Number);
}

void CarTuningController::SetWheelIndex(int index) {
    // A bad index is ignored, so it cannot switch every wheel set off.
    if (index < 0 || index >= int(customWheels.size())) return;
    WheelIndex = index;
    for (int i = 0; i < int(customWheels.size()); ++i)
        customWheels[size_t(i)].SetActive(i == index);
}

// There is no range check, unlike SetWheelIndex: an index that matches no entry, such as -1, is
// stored and turns every spoiler off. SetHood works the same way.
void CarTuningController::SetSpoiler(int index) {
    SpoilerIndex = index;
    for (int i = 0; i < int(customSpoilers.size()); ++i)
        customSpoilers[size_t(i)].SetActive(i == index);
}

void CarTuningController::SetHood(int index) {
    HoodIndex = index;
    for (int i = 0; i < int(customHoods.size()); ++i) customHoods[size_t(i)].SetActive(i == index);
}

void CarTuningController::Apply() {
    lastWheelIndex = WheelIndex;
    lastWheelColor = WheelColor;
    lastClirrensValue = ClirrensValue;
    lastToneValue = ToneValue;
    lastColorIndex = ColorIndex;
    lastNumber = Number;
    lastSpoilerIndex = SpoilerIndex;
    lastHoodIndex = HoodIndex;
    ApplyDecalState();
    if (saveInPrefs) Save();
}

void CarTuningController::Reset() {
    // Goes through the setters so that the model changes along with the values. An option whose
    // customize flag is off keeps its current value.
    if (customizeWheels) SetWheelIndex(lastWheelIndex);
    if (customizeWheelColor) SetWheelColor(lastWheelColor);
    if (customizeTone) SetTone(lastToneValue);
    if (customizeClirrens) SetWheelsClirrens(lastClirrensValue);
    if (customizeColor) SetCarColor(lastColorIndex);
    if (customizeNumber) SetNumber(lastNumber);
    if (customizeSpoiler) SetSpoiler(lastSpoilerIndex);
    if (customizeHood) SetHood(lastHoodIndex);
    if (customizeDecals) ApplyDecalState();
}

void CarTuningController::Load() {
    ApplyTuningState(TuningState());
}

void CarTuningController::Save() {
    SetTuningState(CreateTuningState());
}

std::string CarTuningController::CreateTuningState() {
    std::string state =
        fmt::format("{}|{}|{}|{}|[{}{}", ColorIndex, Number, WheelColor, FormatTone(ToneValue),
                    decalState.hasDecals ? "True" : "False", DecalState::SEPARATOR);
    std::vector<EncodedDecal> kept;
    bool first = true;
    for (const auto& texture : decalState.textures) {
        if (!texture) {
            Log::Warning("{} : a decal texture is missing; it is left out", DisplayName());
            continue;
        }
        if (!first) state += '_';
        first = false;
        state += EncodeDecal(texture, kept);
    }
    state += ']';
    encodedDecals = std::move(kept);
    // A painted layer is tens of kilobytes of base64: the log keeps its head and its length.
    Log::Info("{} : Serialized tuning state : {}", DisplayName(), ForLog(state));
    return state;
}

const std::string& CarTuningController::EncodeDecal(const std::shared_ptr<Texture2D>& texture,
                                                    std::vector<EncodedDecal>& kept) {
    // A cached text counts only while both the texture object and its version match; comparing
    // through the weak pointer keeps a new texture at a reused address from matching.
    for (auto& e : encodedDecals) {
        if (e.version == texture->version() && e.texture.lock() == texture) {
            // Moving empties the entry's weak pointer as well, so it cannot match again; a texture
            // listed twice is encoded afresh the second time.
            kept.push_back(std::move(e));
            e.version = 0;
            return kept.back().base64;
        }
    }
    kept.push_back({texture, texture->version(), TextureSerializer::Texture2DToBase64(*texture)});
    return kept.back().base64;
}

void CarTuningController::ApplyTuningState(std::string_view input) {
    Log::Info("Applying tuning state to {0}. State {1}", DisplayName(), ForLog(input));
    // The common way out for a bad string; an empty reason skips the first log line. Fields take
    // effect as they are read, so "3|PLAYER" sets colour and number, fails at index 2 with "2
    // fields, not 5", and Reset then puts back those whose customize flag is on.
    auto reject = [&](std::string_view why) {
        if (!why.empty()) Log::Warning("{} : {}", DisplayName(), why);
        Log::Warning("{} : Cannot deserrialize tuning state {}", DisplayName(), ForLog(input));
        Reset();
    };
    if (input.size() > MAX_TUNING_STATE_LENGTH) {
        reject(fmt::format("tuning state of {} characters is above the limit of {}", input.size(),
                           MAX_TUNING_STATE_LENGTH));
        return;
    }
    // Pieces after the fifth are ignored, so they are never made.
    auto pieces = SplitFirst(input, '|', 5);
    auto missing = [&](size_t i) {
        if (i < pieces.size()) return false;
        reject(fmt::format("tuning state has {} fields, not 5", pieces.size()));
        return true;
    };

    int color = 0;
    if (missing(0)) return;
    if (!ParseInt(pieces[0], color)) return reject("body colour is not a number");
    // Ignored, as on every device, but not silently; a car without colours ignores its 0.
    if ((color < 0 || color >= int(colors.size())) && !(colors.empty() && color == 0))
        Log::Warning("{} : body colour {} is not in the list of {}; the colour stays as it was",
                     DisplayName(), color, colors.size());
    SetCarColor(color);

    if (missing(1)) return;
    SetNumber(std::string(pieces[1]));

    int wheelColor = 0;
    if (missing(2)) return;
    if (!ParseInt(pieces[2], wheelColor)) return reject("wheel colour is not a number");
    if (!SetWheelColor(wheelColor)) return reject("");  // SetWheelColor has said why

    float tone = 0.f;
    if (missing(3)) return;
    if (!ParseTone(pieces[3], tone)) return reject("tint is not a number");
    SetTone(tone);

    if (missing(4)) return;
    // Decoded into locals so that decalState and the cache change only when the whole field is
    // accepted.
    DecalState decoded;
    std::vector<EncodedDecal> encoded;
    std::string why;
    if (!DecodeDecalState(pieces[4], decoded, encoded, why)) return reject(why);
    decalState = std::move(decoded);
    // The received text is the encoding of these textures: a later Save() reuses it.
    encodedDecals = std::move(encoded);
    ApplyDecalState();
}

bool CarTuningController::DecodeDecalState(std::string_view field, DecalState& out,
                                           std::vector<EncodedDecal>& encodedOut,
                                           std::string& why) {
    std::string text;
    text.reserve(field.size());
    // The brackets are dropped wherever they stand, so "[False-]" becomes "False-" and splits into
    // "False" and an empty part.
    for (char c : field)
        if (c != '[' && c != ']') text += c;
    auto parts = SplitFirst(text, DecalState::SEPARATOR, 2);
    out.hasDecals = ParseBool(parts[0]);
    out.textures.clear();
    if (out.hasDecals && parts.size() > 1) {
        // Counted before splitting: a field of separators must not become millions of pieces.
        const size_t count = size_t(std::count(parts[1].begin(), parts[1].end(), '_')) + 1;
        if (count > MAX_DECAL_TEXTURES) {
            why = fmt::format("{} decal textures, at most {} allowed", count, MAX_DECAL_TEXTURES);
            return false;
        }
        auto encoded = SplitFirst(parts[1], '_', MAX_DECAL_TEXTURES);
        // Declared sizes first, from the first bytes of each texture, so a string whose
        // textures would together exceed the budget is refused before any is decoded.
        size_t total = 0;
        for (auto piece : encoded) {
            // 44 base64 characters hold 33 bytes, which is the 8-byte PNG signature plus the
            // 25-byte IHDR chunk. Shorter pieces are cut to a multiple of 4, since base64 works in
            // groups of four: 30 characters are read as 28.
            auto head = Base64Decode(piece.substr(0, std::min<size_t>(piece.size(), 44) / 4 * 4));
            auto header = head ? Png::ReadHeader(*head) : std::nullopt;
            if (!header) continue;  // the full decode below reports it
            // Four bytes per pixel. Two textures of 2048 by 2048 take 16 MiB each and just reach
            // the 32 MiB limit, which still passes; a third is refused.
            total += size_t(header->width) * size_t(header->height) * 4;
            if (total > MAX_DECAL_BYTES) {
                why = "decal textures exceed the memory budget";
                return false;
            }
        }
        for (size_t i = 0; i < encoded.size(); ++i) {
            std::string error;
            auto texture = TextureSerializer::Base64ToTexture2D(encoded[i], &error);
            if (!texture) {
                why = fmt::format("decal texture {} does not decode: {}", i + 1, error);
                return false;
            }
            // The cache entry shares the texture before the pointer is moved into out on the next
            // line; the other way round it would get null.
            encodedOut.push_back({texture, texture->version(), std::string(encoded[i])});
            out.textures.push_back(std::move(texture));
        }
    }
    // ApplyDecalState takes one texture per name by position, so fewer textures than names cannot
    // be used. Extra ones are accepted but not put on a material.
    if (out.hasDecals && out.textures.size() < decalTextureNames.size()) {
        why = fmt::format("{} decal textures for {} decal names", out.textures.size(),
                          decalTextureNames.size());
        return false;
    }
    return true;
}

bool CarTuningController::ReadDecalState() {
    auto* paintObject = node()->GetComponentInChildren<PaintObject>();
    MeshRenderer* surface = paintObject ? paintObject->getRenderer() : nullptr;
    MaterialPtr material = surface ? surface->sharedMaterial() : nullptr;
    if (!material) {
        Log::Error("{} : no painted surface to read decals from", DisplayName());
        return false;
    }
    // All sources are found before anything is copied, so a missing one returns with decalState
    // and the active render texture untouched.
    std::vector<std::shared_ptr<RenderTexture>> sources;
    for (const auto& name : decalTextureNames) {
        auto rt = std::dynamic_pointer_cast<RenderTexture>(material->GetTexture(name));
        if (!rt) {
            Log::Error("{} : painted surface has no render texture {}", DisplayName(), name);
            return false;
        }
        sources.push_back(std::move(rt));
    }
    // ReadPixels takes its pixels from the active render texture, so each source is made active in
    // turn and the earlier one is put back after the loop.
    auto previous = RenderTexture::active;
    std::vector<std::shared_ptr<Texture2D>> textures;
    for (auto& rt : sources) {
        RenderTexture::active = rt;
        auto t = Texture2D::Create(rt->width(), rt->height(), TextureFormat::RGBA32, true);
        t->ReadPixels({0, 0, rt->width(), rt->height()}, 0, 0);
        t->Apply(true);
        textures.push_back(std::move(t));
    }
    RenderTexture::active = previous;
    decalState.hasDecals = true;
    decalState.textures = std::move(textures);
    return true;
}

void CarTuningController::ApplyDecalState() {
    auto* painter = GetComponent<CarPainter>();
    if (!painter || !decalState.hasDecals) return;
    if (decalState.textures.size() < decalTextureNames.size()) {
        Log::Error("{} : {} decal textures for {} decal names", DisplayName(),
                   decalState.textures.size(), decalTextureNames.size());
        return;
    }
    for (auto& renderer : painter->renderers) {
        if (!renderer) continue;
        auto material = renderer->sharedMaterial();
        if (!material) continue;
        for (size_t i = 0; i < decalTextureNames.size(); ++i)
            material->SetTexture(decalTextureNames[i], decalState.textures[i]);
    }
}

void CarTuningController::ClearDecals() {
    decalState.hasDecals = false;
    decalState.textures.clear();
    Apply();
}

void CarTuningController::Randomize() {
    // The last values are left alone, so Reset takes the random look back and Apply keeps it. Ride
    // height and tint are set to 0 and the plate to its default rather than drawn at random.
    if (customizeWheels && !customWheels.empty())
        SetWheelIndex(Random::Range(0, int(customWheels.size())));
    if (customizeClirrens) SetWheelsClirrens(0.f);
    if (customizeTone) SetTone(0.f);
    if (customizeColor && !colors.empty()) SetCarColor(Random::Range(0, int(colors.size())));
    if (customizeNumber) SetNumber(defaultNumber);
    if (customizeSpoiler) SetSpoiler(Random::Range(0, int(customSpoilers.size())));
    if (customizeHood) SetHood(Random::Range(0, int(customHoods.size())));
}

std::vector<CarTuningController::TuningOptions> CarTuningController::GetChanges() const {
    std::vector<TuningOptions> changes;
    // Compares the current values with those of the last Apply or OnEnable. Wheel colour and
    // decals have no entry in TuningOptions and so are not reported.
    if (WheelIndex != lastWheelIndex) changes.push_back(TuningOptions::WHEEL);
    if (SpoilerIndex != lastSpoilerIndex) changes.push_back(TuningOptions::SPOILER);
    if (HoodIndex != lastHoodIndex) changes.push_back(TuningOptions::HOOD);
    if (ColorIndex != lastColorIndex) changes.push_back(TuningOptions::PAINT);
    if (Number != lastNumber) changes.push_back(TuningOptions::NUMBER);
    if (ClirrensValue != lastClirrensValue) changes.push_back(TuningOptions::CLIRRENS);
    if (ToneValue != lastToneValue) changes.push_back(TuningOptions::TONE);
    return changes;
}

std::string CarTuningController::TuningState() const {
    return Prefs::GetString(PrefsTag(), "");
}

void CarTuningController::SetTuningState(std::string_view value) {
    // A failed store is only logged, so Apply still finishes and the look stays on the model.
    try {
        Prefs::SetString(PrefsTag(), value);
    } catch (const PrefsError& e) {
        Log::Error("{} : cannot store the tuning state: {}", DisplayName(), e.what());
    }
}

std::string CarTuningController::TuningPrefsTagOf(std::string_view carId) {
    // For an id of "car1" the text passed on is "car1_tuningstate". With another format, looks
    // already stored would no longer be found.
    return HashedKey::Of(fmt::format("{0}_tuningstate", carId));
}

std::string CarTuningController::TuningStateOf(const CarState& state) {
    return Prefs::GetString(TuningPrefsTagOf(state), "");
}

std::string CarTuningController::FormatTone(float value) {
    std::string s = fmt::format("{:.7g}", double(value) + 0.0);
    for (char& c : s)
        if (c == 'e') c = 'E';
    return s;
}

bool CarTuningController::ParseTone(std::string_view text, float& value) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text[0] == '+' || text[0] == '-') return false;
    std::string digits(text);
    size_t comma = digits.find(',');
    if (comma != std::string::npos) {
        // With both marks, as in "1.000,5", the meaning is unclear and the text is refused. Just
        // the first comma is replaced, so "1,5,0" becomes "1.5,0" and fails the end test below.
        if (digits.find('.') != std::string::npos) return false;
        digits[comma] = '.';
    }
    double v = 0.0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v,
                                     std::chars_format::general);
    // An out-of-range number still moves end past its digits, so this test tells trailing junk
    // apart from a mere overflow. "nan" parses without an error and has to be refused here.
    if (end != digits.data() + digits.size() || std::isnan(v)) return false;
    if (ec == std::errc::result_out_of_range) {
        // Beyond a double: tiny values are 0, huge ones clamp to the tint range anyway.
        v = digits.find("e-") != std::string::npos || digits.find("E-") != std::string::npos ? 0.0
                                                                                             : 2.0;
    } else if (ec != std::errc()) {
        return false;
    }
    v = std::clamp(v, -2.0, 2.0);  // keeps the conversion to float defined
    value = float(negative ? -v : v);
    return true;
}

bool CarTuningController::ParseInt(std::string_view text, int& value) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    // The wider type lets the sign be put on before the range test: "-2147483648" is accepted,
    // while the same digits without the minus are refused.
    int64_t magnitude = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    int64_t v = negative ? -magnitude : magnitude;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    value = int(v);
    return true;
}

bool CarTuningController::ParseBool(std::string_view text) {
    text = Trim(text);
    if (text.size() != 4) return false;
    auto lower = [](char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); };
    return lower(text[0]) == 't' && lower(text[1]) == 'r' && lower(text[2]) == 'u' &&
           lower(text[3]) == 'e';
}

std::vector<std::string_view> CarTuningController::SplitFirst(std::string_view s, char separator,
                                                              size_t count) {
    std::vector<std::string_view> out;
    size_t start = 0;
    // With a count of 2, "a|b|c" gives "a" and "b", and "a|" gives "a" and an empty piece.
    while (out.size() < count) {
        size_t at = s.find(separator, start);
        if (at == std::string_view::npos) {
            out.push_back(s.substr(start));
            break;
        }
        out.push_back(s.substr(start, at - start));
        start = at + 1;
    }
    return out;
}

}  // namespace vorn
