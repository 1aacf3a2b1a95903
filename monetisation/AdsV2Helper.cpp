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

bool AdsV2Helper::OnMessage(std::string_view message, const std::any&) {
    if (message == "OpenMarketPage") {
        OpenMarketPage();
        return true;
    }
    if (message == "OpenDeveloperPage") {
        OpenDeveloperPage();
        return true;
    }
    return false;
}

}  // namespace vorn
