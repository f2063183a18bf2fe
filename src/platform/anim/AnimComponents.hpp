// Scene-file readers for the clip player and the animator.
#pragma once

namespace vel {

// Registers with ComponentTypes (safe to call more than once):
//   Animation: {"library": "anim/runner.json" (under the data folder), "clips": [names]
//               (default: every clip of the file), "play": "Run", "speed": 1}
//   Animator:  {"library": "...", "controller": "Dialog", "updateMode": "normal" |
//               "unscaled", "speed": 1}
void RegisterAnimComponents();

}  // namespace vel
