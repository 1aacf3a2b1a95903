#pragma once
#include <benchmark/benchmark.h>

#include "Common.h"
