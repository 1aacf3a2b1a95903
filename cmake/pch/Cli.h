#pragma once
#include "Common.h"

#include <CLI/CLI.hpp>
