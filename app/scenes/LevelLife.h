#pragma once
// What the level adds to the town it is given: the gas stations' refuelling volumes, the siren
// pickup, and the turning sun with the lamps and windows that glow at night. All found by the
// names the town gives its nodes, so a town without them just goes without.
namespace vorn {

class GuiController3;
class Node;

void AddLevelLife(Node* town);
// The fuel gauge under the refuel button: a coloured frame (normal or low, pulsing while low)
// holding the bar that shows the level.
void AddFuelGauge(Node* parent, GuiController3* gui);

}  // namespace vorn
