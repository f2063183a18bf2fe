// JSON values for data files, dumps and remote configuration.
#pragma once

#include <nlohmann/json.hpp>

namespace vel {
using Json = nlohmann::json;
}  // namespace vel
