#pragma once
// Store and publisher page buttons.
#include "engine/Component.h"

namespace vorn {

class AdsV2Helper : public Behaviour<AdsV2Helper> {
public:
    void OpenMarketPage();
    void OpenDeveloperPage();
    bool OnMessage(std::string_view message, const std::any& arg) override;
};

}  // namespace vorn
