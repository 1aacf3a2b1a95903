/*
 * Opens the app's store page or the publisher's page in the browser, for buttons bound by name.
 * The link is looked up at each press, so it follows the settings then in force.
 */
#include "monetisation/AdsV2Helper.h"

#include "engine/Operations.h"
#include "monetisation/AdsSettingsV2.h"
#include "platform/browser/Browser.h"

namespace vorn {

void AdsV2Helper::OpenMarketPage() {
    Browser::OpenURL(AdsSettingsV2::Instance().AppMarketURL());
}

void AdsV2Helper::OpenDeveloperPage() {
    Browser::OpenURL(AdsSettingsV2::Instance().DeveloperURL());
}

const OperationTable& AdsV2Helper::Operations() {
    static const OperationTable table{
        Bind("OpenMarketPage", &AdsV2Helper::OpenMarketPage),
        Bind("OpenDeveloperPage", &AdsV2Helper::OpenDeveloperPage),
    };
    return table;
}

}  // namespace vorn
