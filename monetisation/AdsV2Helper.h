#pragma once
// Store and publisher page buttons.
#include "engine/Component.h"

namespace vorn {

class AdsV2Helper : public Behaviour<AdsV2Helper> {
public:
    void OpenMarketPage();
    void OpenDeveloperPage();
    static const OperationTable& Operations();
};

}  // namespace vorn
