// AdNetworks: the game's three ad networks (house ads from the leaderboard server, house
// ads at the second address, the creatives shipped in data/), made once from the
// settings and moved along every frame; and the dump's "ads" section.
#pragma once

#include "platform/ads/AdNetwork.hpp"
#include "platform/io/JsonFwd.hpp"

#include <functional>

namespace vel {

class AdNetworks {
  public:
    AdNetworks() = delete;
    using Network = vel::ads::AdNetwork;

    [[nodiscard]] static Network& primary();
    [[nodiscard]] static Network& second();
    [[nodiscard]] static Network& fallback();
    // Moves every network's loads along.
    static void Poll();
    // Per network and kind: loaded or not, shows so far; and the fill mode.
    [[nodiscard]] static vel::Json Dump();
    // Forgets the networks (tests; the next use makes them again from the settings).
    static void Reset();
};

}  // namespace vel
