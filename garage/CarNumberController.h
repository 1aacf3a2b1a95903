#pragma once
// Sets the text of a list of number plates at once.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "garage/CarNumber.h"

namespace vorn {

class CarNumberController : public Behaviour<CarNumberController> {
public:
    std::vector<Handle<CarNumber>> carNumbers;

    void SetNumber(const std::string& number) {
        for (auto& plate : carNumbers)
            if (plate) plate->SetText(number);
    }
};

}  // namespace vorn
