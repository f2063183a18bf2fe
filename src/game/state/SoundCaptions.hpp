// SoundCaptions: with music and game sounds both off, the sounds that warn (a train's
// horn, the chaser closing in) are shown instead, as a small icon at the edge of the
// screen they come from.
#pragma once

#include "platform/io/JsonFwd.hpp"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace vel::SoundCaptions {

enum class Edge { left, right, top, bottom };

struct Caption {
    std::string kind;  // "horn", "chaser"
    Edge edge = Edge::top;
    float timeLeft = 0;  // seconds it stays on screen
};

// How long a caption stays, in seconds of game time.
inline constexpr float kShowTime = 1.2f;

// A warning sound of this kind plays (or would play) from `from` in the world. Shown
// only while both music and game sounds are off; the same kind again keeps its icon on
// screen (moved to the new edge) rather than showing a second one.
void Warn(const std::string& kind, const glm::vec3& from);
// The edge a sound from `from` reaches the runner at `hero` by: beside him in another
// lane, ahead or behind.
[[nodiscard]] Edge EdgeFrom(const glm::vec3& from, const glm::vec3& hero);
[[nodiscard]] const char* EdgeName(Edge edge);
// Counts the captions down by `dt` seconds and drops the ones that are over.
void Step(float dt);
[[nodiscard]] const std::vector<Caption>& Shown();
// [{"kind": "horn", "edge": "right", "timeLeft": 0.8}, ...]
[[nodiscard]] vel::Json Dump();
void Clear();

}  // namespace vel::SoundCaptions
