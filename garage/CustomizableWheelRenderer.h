#pragma once
// A wheel renderer.
#include "garage/RendererHolder.h"

namespace vorn {

class CustomizableWheelRenderer : public Behaviour<CustomizableWheelRenderer, RendererHolder> {};

}  // namespace vorn
