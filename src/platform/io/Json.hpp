// JSON values for data files, dumps and remote configuration.
#pragma once

#include "platform/io/JsonFwd.hpp"

#include <nlohmann/json.hpp>
