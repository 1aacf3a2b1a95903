#pragma once
// A window renderer; materialIndex is the slot that takes the tint.
#include "garage/RendererHolder.h"

namespace vorn {

class CustomizableToneRenderer : public Behaviour<CustomizableToneRenderer, RendererHolder> {};

}  // namespace vorn
