// Precompiled for every target: the standard and third-party headers most sources pull in.
#pragma once
#include <fmt/format.h>

#include <algorithm>
#include <any>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>  // engine/Math.h
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
