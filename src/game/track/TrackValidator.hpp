// TrackValidator: content checks of the track data, each error naming file and path.
#pragma once

#include <string>
#include <vector>

namespace vel {

class TrackData;

class TrackValidator {
  public:
    // Every code has a template; every scene holds more positions than segments stay
    // on show; at least two different normal scenes; scene numbers exist; alternatives
    // exist and can be found in the scenes that use them; template fields in range; the
    // flight height is clear of every segment and holds its high pickups.
    [[nodiscard]] static std::vector<std::string> Check(const TrackData& data);
};

}  // namespace vel
