// Weak definitions so the app links while the menu, level-selection and garage builders are
// written; the real builders in app/scenes/ replace them. This file goes once they all exist.
#include "app/Scenes.h"

namespace vorn {
__attribute__((weak)) void BuildMenuScene(Scene&) {}
__attribute__((weak)) void BuildSelectLevelScene(Scene&) {}
__attribute__((weak)) void BuildGarageScene(Scene&) {}
}  // namespace vorn
