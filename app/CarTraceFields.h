#pragma once
// The car systems' fields of --trace:
//   fuel=71.3 (or off without the fuel model), lights=head:on,high:off,ind:left (head: the head
//   lamps shine, by either switch; high: they shine far),
//   siren=off|on|flashing (no beacon, mounted dark, flashing), water=dry|sinking|stopped (the
//   player's car in the river), sun=0.42 (the sun's height)
namespace vorn {

enum class IndicatorState;

void AddCarTraceFields();

// off, left, right or hazard, as the lights fields spell an indicator state.
const char* IndicatorName(IndicatorState s);

}  // namespace vorn
