// CaptionIcons: draws the warning captions (SoundCaptions) as round badges at the edge
// of the screen the sound comes from: a horn for a train, a whistle for the chaser.
#pragma once

#include "platform/core/Component.hpp"

#include <map>
#include <string>

namespace vel {

class Image;

class CaptionIcons : public vel::Behaviour<CaptionIcons> {
  public:
    float iconSize = 64.0f;       // canvas units
    float sideMargin = 18.0f;     // from the left and right edges
    float topOffset = 170.0f;     // below the top edge (under the score panels)
    float bottomOffset = 190.0f;  // above the bottom edge (over the item buttons)
    float fadeTime = 0.2f;        // in and out, seconds: a caption never blinks

    void Update() override;

  private:
    vel::Image* IconFor(const std::string& kind);
    std::map<std::string, vel::Image*> icons_;
};

// Registers "CaptionIcons" (the tunables by field name) for scene files.
void RegisterCaptionIcons();

}  // namespace vel
