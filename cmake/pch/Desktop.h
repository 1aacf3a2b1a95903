#pragma once
// The desktop backend: SDL's headers on top of the common ones.
#include <SDL.h>

#include "Common.h"
