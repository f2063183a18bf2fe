// The JSON value's name for headers that only pass values through; a file that builds,
// reads or copies one includes platform/io/Json.hpp.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace vel {
using Json = nlohmann::json;
}  // namespace vel
