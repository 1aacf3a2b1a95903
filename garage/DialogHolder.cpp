#include "garage/DialogHolder.h"

#include "engine/Node.h"
#include "engine/Operations.h"
#include "monetisation/AdsManagerV2.h"

namespace vorn {

// Each call replaces the earlier callback, and an empty one clears it; Hide leaves it in place.
void DialogHolder::Show(std::function<void()> onSuccess) {
    success = std::move(onSuccess);
    node()->SetActive(true);
}

void DialogHolder::Hide() {
    node()->SetActive(false);
}

bool DialogHolder::IsShown() const {
    return node()->activeInHierarchy();
}

void DialogHolder::OnPositiveButtonClick() {
    AdsManagerV2* ads = AdsManagerV2::Instance();
    if (!ads) return;
    const bool shown = success ? ads->ShowRewardedVideoWithCallback(AdsType::USE_ORDER, success)
                               : ads->ShowRewardedVideo(AdsType::USE_ORDER);
    if (!shown) onVideoUnavailable.Invoke();
}

const OperationTable& DialogHolder::Operations() {
    static const OperationTable table{
        Bind("OnPositiveButtonClick", &DialogHolder::OnPositiveButtonClick),
        Bind("Hide", &DialogHolder::Hide),
    };
    return table;
}

}  // namespace vorn
