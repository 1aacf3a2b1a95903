#include "driving/ToggleHands.h"

#include <map>

#include "core/Constants.h"
#include "core/ExtendedPrefs.h"
#include "engine/Operations.h"
#include "engine/ui/Toggle.h"

namespace vorn {
namespace {

struct Listeners {
    std::map<int, ToggleHands::HandsVisibilityDelegate> byId;
    int next = 1;
};

Listeners& OnHandsVisibilityChanged() {
    static Listeners l;
    return l;
}

}  // namespace

void ToggleHands::Start() {
    if (Toggle* t = toggle.Get()) t->SetIsOnWithoutNotify(IsHandsVisible());
}

void ToggleHands::OnTggleStateChanged(bool value) {
    ExtendedPrefs::SetBool(Constants::HANDS_PREF, value);
    // A copy, so a listener may unsubscribe while it is called.
    auto listeners = OnHandsVisibilityChanged().byId;
    for (auto& [id, listener] : listeners)
        if (listener) listener(value);
}

bool ToggleHands::IsHandsVisible() {
    return ExtendedPrefs::GetBool(Constants::HANDS_PREF, true);
}

int ToggleHands::SubscribeHandsVisibilityChanged(HandsVisibilityDelegate listener) {
    auto& l = OnHandsVisibilityChanged();
    const int id = l.next++;
    l.byId.emplace(id, std::move(listener));
    return id;
}

void ToggleHands::UnsubscribeHandsVisibilityChanged(int id) {
    OnHandsVisibilityChanged().byId.erase(id);
}

const OperationTable& ToggleHands::Operations() {
    static const OperationTable table{
        Bind("OnTggleStateChanged", &ToggleHands::OnTggleStateChanged),
    };
    return table;
}

}  // namespace vorn
