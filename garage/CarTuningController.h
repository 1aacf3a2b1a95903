#pragma once
// A car model's look: body and wheel colour, plate, window tint, decals, wheels, spoiler, hood
// and ride height. Each setter applies its value to the model at once; Apply() remembers the
// current values (and stores them), Reset() goes back to the remembered ones.
//
// The tuning-state string is the one text form of a look, stored per car and sent to the other
// players of a room:
//   ColorIndex | Number | WheelColor | ToneValue | [hasDecals-base64png_base64png...]
// for example "3|PLAYER|0|0.5|[False-]". The tint is written with "." on every device and read
// with "." or ",", so a string written under any locale reads the same everywhere.
//
// A string from another player is untrusted: longer than MAX_TUNING_STATE_LENGTH, more than
// MAX_DECAL_TEXTURES textures, decoded decals above MAX_DECAL_BYTES in all, or any texture the
// serializer refuses, and the whole string is rejected (logged, then Reset()).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/CarState.h"
#include "engine/Component.h"
#include "garage/CarPainter.h"
#include "garage/ColorState.h"
#include "garage/CustomHood.h"
#include "garage/CustomSpoiler.h"
#include "garage/CustomWheel.h"
#include "garage/DecalState.h"
#include "garage/GlassTone.h"

namespace vorn {

class CarTuningController : public Behaviour<CarTuningController> {
public:
    using LockType = ColorLockType;
    enum class TuningOptions : int {
        WHEEL = 0,
        SPOILER = 1,
        HOOD = 2,
        TONE = 3,
        CLIRRENS = 4,
        PAINT = 5,
        NUMBER = 6,
        ENGINE = 7,
        SUSPENSION = 8,
        TIRES = 9,
        BRAKES = 10,
    };

    static constexpr size_t MAX_TUNING_STATE_LENGTH = size_t(16) << 20;
    static constexpr size_t MAX_DECAL_TEXTURES = 8;
    static constexpr size_t MAX_DECAL_BYTES = size_t(32) << 20;

    // Set up on the model.
    bool saveInPrefs = true;
    std::string carStateId;
    std::vector<Handle<CarPainter>> tuningPainters;

    bool customizeWheels = false;
    std::vector<CustomWheel> customWheels;
    int defaultWheel = 0;

    bool customizeSpoiler = false;
    std::vector<CustomSpoiler> customSpoilers;
    int defaultSpoiler = 0;

    bool customizeHood = false;
    std::vector<CustomHood> customHoods;
    int defaultHood = 0;

    bool customizeTone = false;
    GlassTone toner;
    float defaultTone = 0.5f;

    bool customizeClirrens = false;
    float defaultClirrens = 0.5f;

    bool customizeColor = false;
    std::vector<ColorState> colors;
    int defaultColor = 0;

    bool customizeWheelColor = false;
    Handle<CarPainter> wheelsPainter;
    std::vector<ColorState> wheelColors;
    int defaultWheelColor = 0;

    bool customizeNumber = false;
    std::string defaultNumber = "PLAYER";

    bool customizeDecals = false;
    std::vector<std::string> decalTextureNames{"_AlbedoTex"};
    DecalState decalState;

    // Current values.
    int WheelIndex = 0;
    int WheelColor = 0;
    float ClirrensValue = 0.f;
    float ToneValue = 0.f;
    int ColorIndex = 0;
    std::string Number;
    int SpoilerIndex = 0;
    int HoodIndex = 0;
    bool hasFilm = false;
    Color filmColor = Color::White();

    // Last applied values.
    int lastWheelIndex = 0;
    int lastWheelColor = 0;
    float lastClirrensValue = 0.f;
    float lastToneValue = 0.f;
    int lastColorIndex = 0;
    std::string lastNumber;
    int lastSpoilerIndex = 0;
    int lastHoodIndex = 0;

    void OnEnable() override;

    void SetCarColor(int index);
    // False (nothing changed) for an index outside wheelColors.
    bool SetWheelColor(int index);
    void SetTone(float value);
    // The window film's colour (its alpha is ignored): the tint's colour from now on, the tint
    // value still sets how dark. Not part of the tuning string: the parts shop stores it.
    void SetFilm(const Color& film);
    void SetWheelsClirrens(float value);
    // The plate's text as CarNumber::PlateText makes it ("|", the stored string's separator,
    // is never part of it).
    void SetNumber(const std::string& text);
    void SetWheelIndex(int index);
    void SetSpoiler(int index);
    void SetHood(int index);

    void Apply();
    void Reset();
    void Load();
    void Save();
    std::string CreateTuningState();
    void ApplyTuningState(std::string_view input);

    // Copies the painted render textures of the first active PaintObject into decalState.
    // False (decalState unchanged, logged) when the surface lacks a render texture of a name.
    bool ReadDecalState();
    void ApplyDecalState();
    void ClearDecals();

    void Randomize();
    std::vector<TuningOptions> GetChanges() const;

    std::string PrefsTag() const { return TuningPrefsTagOf(carStateId); }
    std::string TuningState() const;
    void SetTuningState(std::string_view value);

    static std::string TuningPrefsTagOf(std::string_view carId);
    static std::string TuningPrefsTagOf(const CarState& state) {
        return TuningPrefsTagOf(state.id);
    }
    static std::string TuningStateOf(const CarState& state);

    // The tint as written in the string: up to 7 significant digits, no trailing zeros,
    // exponent form below 1E-04 ("0.5", "1", "0.4637681", "1E-05").
    static std::string FormatTone(float value);
    // "." or "," as the decimal separator, surrounding blanks, a sign and an exponent allowed.
    static bool ParseTone(std::string_view text, float& value);
    static bool ParseInt(std::string_view text, int& value);
    // "True"/"False" in any letter case with surrounding blanks; anything else is false.
    static bool ParseBool(std::string_view text);
    // The first `count` pieces of the string (fields, decal parts) between separators; the last
    // one ends at the next separator, what follows is left out; fewer when there are fewer. An
    // empty text gives one empty piece, and a text of nothing but separators makes at most
    // `count` pieces however long it is. The pieces point into `text`.
    static std::vector<std::string_view> SplitFirst(std::string_view text, char separator,
                                                    size_t count);

private:
    struct EncodedDecal {
        std::weak_ptr<Texture2D> texture;
        uint64_t version = 0;
        std::string base64;
    };
    // Encoded decals kept until their texture changes: Save() runs on every Apply.
    std::vector<EncodedDecal> encodedDecals;

    std::string DisplayName() const;
    const std::string& EncodeDecal(const std::shared_ptr<Texture2D>& texture,
                                   std::vector<EncodedDecal>& next);
    // The decal field of a string; false with a reason when it must be rejected.
    bool DecodeDecalState(std::string_view field, DecalState& out,
                          std::vector<EncodedDecal>& encodedOut, std::string& why);
};

}  // namespace vorn
