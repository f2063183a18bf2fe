// RivalDisplay: the run's score target panel: the next country rival to overtake (or the
// player's own best), or in a race the opponent's live panel; and the avatar loader.
#pragma once

#include "platform/core/Component.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vel {

class Texture;

class RivalDisplay : public vel::Behaviour<RivalDisplay> {
  public:
    RivalDisplay();

    int maxTime = 5;  // checks (1 s apart) to wait for the rival list
    int Runtime = 0;
    // "HIGH SCORE" per language.
    std::vector<std::string> playHighScore{"HIGH SCORE"};
    // Largest avatar picture accepted from an image address.
    int maxAvatarBytes = 512 * 1024;

    // The scene's instance, or null.
    [[nodiscard]] static RivalDisplay* Current() { return current_; }

    // Run 1 s after a run has really started: shows the first target once the rival list
    // is there or the wait is over; else checks again in 1 s.
    void CheckAvatarEnemy();
    // Shows the race panel in a race, else the rival panel with its first target.
    void UpdateAvatarEnemy();
    // Downloads `url` and shows it (lower-left corner, at most 128 x 128) in the rival
    // panel's "Avatar" image; a failed download leaves the image as it is.
    void LoadImage(const std::string& url);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    using PictureDone = std::function<void(std::shared_ptr<vel::Texture>)>;
    // Downloads and decodes a picture; `done` gets it, or null when anything failed.
    vel::Routine FetchPicture(std::string url, PictureDone done);
    vel::Routine LoadImageRoutine(std::string url);
    static inline RivalDisplay* current_ = nullptr;
};

}  // namespace vel
