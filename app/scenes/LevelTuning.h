#pragma once
// The level puts the parts bought in the garage back on the player's car.
namespace vorn {

void AddLevelTuning();

}  // namespace vorn
