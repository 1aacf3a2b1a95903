#include "monetisation/NoAdsSwitch.h"

#include "engine/Node.h"
#include "monetisation/AdsSettingsV2.h"

namespace vorn {

void NoAdsSwitch::Awake() {
    // Subscribed before hiding: the node is inactive from then on and gets no further calls.
    subscription = AdsSettingsV2::onAdsEnabledChanged.Subscribe([this](bool enabled) {
        if (Node* n = node()) n->SetActive(enabled);
    });
    node()->SetActive(AdsSettingsV2::AdsEnabled());
}

void NoAdsSwitch::OnDestroy() {
    subscription.Reset();
}

}  // namespace vorn
