#pragma once
#include <CLI/CLI.hpp>

#include "Common.h"
