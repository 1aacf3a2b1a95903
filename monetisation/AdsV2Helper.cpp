#include "monetisation/AdsV2Helper.h"

#include "monetisation/AdsSettingsV2.h"
#include "platform/browser/Browser.h"

namespace vorn {

void AdsV2Helper::OpenMarketPage() {
    Browser::OpenURL(AdsSettingsV2::Instance().AppMarketURL());
}

void AdsV2Helper::OpenDeveloperPage() {
    Browser::OpenURL(AdsSettingsV2::Instance().DeveloperURL());
}

}  // namespace vorn
