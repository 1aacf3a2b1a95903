#pragma once
#include "Common.h"

#include <benchmark/benchmark.h>
