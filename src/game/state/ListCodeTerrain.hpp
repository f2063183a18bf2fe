// ListCodeTerrain: the segment codes of one track scene, in running order.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vel {

class ListCodeTerrain {
  public:
    explicit ListCodeTerrain(std::vector<std::string> listTerrain = {})
        : listTerrain(std::move(listTerrain)) {}

    std::vector<std::string> listTerrain;
};

}  // namespace vel
