#include "core/QualityChoice.h"

#include <fmt/format.h>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/QualitySettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace vorn {

int QualityChoice::DefaultLevel(bool softwareRenderer) {
    return softwareRenderer ? QualitySettings::MEDIUM : QualitySettings::HIGH;
}

int QualityChoice::Stored(bool softwareRenderer) {
    const int fallback = DefaultLevel(softwareRenderer);
    if (!Prefs::HasKey(PREF)) return fallback;
    const int level = Prefs::GetInt(PREF, fallback);
    if (level < 0 || level >= QualitySettings::LEVEL_COUNT) {
        Log::Error("Stored quality level {} does not exist; using {}", level,
                   QualitySettings::Name(fallback));
        return fallback;
    }
    return level;
}

void QualityChoice::ApplyStored(bool softwareRenderer) {
    const int level = Stored(softwareRenderer);
    QualitySettings::SetQualityLevel(level);
    Log::Info("Graphics quality: {}", QualitySettings::Name(level));
}

void QualityChoice::Choose(int level) {
    QualitySettings::SetQualityLevel(level);
    Prefs::SetInt(PREF, QualitySettings::GetQualityLevel());
}

std::string QualityChoice::Label(int level) {
    return fmt::format("Quality: {}", QualitySettings::Name(level));
}

void QualityButton::OnEnable() {
    if (!button.Get()) button = Handle<Button>(GetComponent<Button>());
    if (Button* b = button.Get(); b && !listener)
        listener = b->onClick.AddListener([this] { Next(); });
    Show();
}

void QualityButton::OnDisable() {
    if (Button* b = button.Get(); b && listener) b->onClick.RemoveListener(listener);
    listener = 0;
}

void QualityButton::Next() {
    QualityChoice::Choose((QualitySettings::GetQualityLevel() + 1) % QualitySettings::LEVEL_COUNT);
    Show();
}

void QualityButton::Show() {
    Text* t = label.Get();
    if (!t) t = gameObject().GetComponentInChildren<Text>();
    if (t) t->text = QualityChoice::Label(QualitySettings::GetQualityLevel());
}

}  // namespace vorn
