// The UI part of the showcase scene: greetings in the game's eleven languages, a
// filled bar, a button and a slider.
#pragma once

namespace vel {

class Scene;

// Builds the UI into the active scene (the showcase builder calls it while `scene` is
// being made). Objects: "ShowcaseCanvas" with "Greetings/<Language>" texts, "Bar"
// (filled image), "Radial" (radial fill), "ButtonPulse" and "SliderFill".
void BuildShowcaseUi(Scene& scene);
// Adds BuildShowcaseUi to the showcase scene's extras; call once at start-up.
void RegisterShowcaseUi();

}  // namespace vel
