#pragma once
// How a catalogue car is locked. NONE and any value not listed mean never locked.
namespace vorn {

enum class LockType : int { NONE = 0, MONEY = 1, ACHIEVEMENT = 2, AD = 4 };

}  // namespace vorn
