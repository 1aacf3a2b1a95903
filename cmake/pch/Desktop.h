#pragma once
// The desktop backend: SDL's headers on top of the common ones.
#include "Common.h"

#include <SDL.h>
