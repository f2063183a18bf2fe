// The counting number of the result and high-score pages.
#include "game/track/EffectUpScore.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/ui/Text.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace vel {

// Runs a number on a text from one value to another in physics steps, while the colour and font
// size swell and then return. StartEffect derives the amounts per step from the resting look that
// TakeOrigin captures once, and FixedUpdate applies them until its last step writes the exact
// target and resting look.
void EffectUpScore::TakeOrigin() {
    // Taking the look again during an effect would store a half-changed colour and size as the
    // resting ones.
    if (origin_) return;
    origin_ = true;
    if (!myText) myText = gameObject().GetComponent<vel::Text>();
    timeHalfEffect = timeEffect / 2;
    if (myText) {
        oldColor = myText->color;
        oldSize = static_cast<float>(myText->fontSize);
    }
}

void EffectUpScore::Start() {
    TakeOrigin();
}

void EffectUpScore::Show(float value) {
    if (myText) myText->text = std::to_string(static_cast<long long>(std::nearbyint(value)));
}

void EffectUpScore::StartEffect(float score, float currentScore) {
    TakeOrigin();
    if (mesEffect && myText) {
        // A new count over a running one starts from the text's resting look.
        myText->color = oldColor;
        myText->fontSize = static_cast<int>(std::lround(oldSize));
    }
    scoreNew = score;
    scoreRun = currentScore;
    // From 0 to 100 with timeEffect 10 this gives 10 per step; the lower limit of 1 avoids
    // dividing by zero.
    stepScore = (score - currentScore) / static_cast<float>(std::max(timeEffect, 1));
    const float half = static_cast<float>(std::max(timeHalfEffect, 1));
    stepColor = (colorEffect - oldColor) / half;
    stepSize = static_cast<float>(addSizeFont) / half;
    size_ = oldSize;
    runTime = 0;
    runUp = true;
    mesEffect = true;
}

void EffectUpScore::FixedUpdate() {
    if (!mesEffect) return;
    scoreRun += stepScore;
    // Never past the target, whichever way the count runs.
    if ((stepScore >= 0.0f && scoreRun > scoreNew) || (stepScore < 0.0f && scoreRun < scoreNew))
        scoreRun = scoreNew;
    Show(scoreRun);
    // With timeHalfEffect 5, steps 1 to 5 grow the text, step 6 only turns round, steps 7 to 11
    // shrink it and step 12 ends the effect.
    if (runTime < timeHalfEffect) {
        ++runTime;
        if (myText) {
            const float sign = runUp ? 1.0f : -1.0f;
            myText->color += sign * stepColor;
            // The size is kept as a float, since rounding it back each step would lose fractions
            // such as 0.4.
            size_ += sign * stepSize;
            myText->fontSize = static_cast<int>(std::lround(size_));
        }
    } else if (runUp) {
        runTime = 0;
        runUp = false;
    } else {
        mesEffect = false;
        Show(scoreNew);
        if (myText) {
            myText->color = oldColor;
            myText->fontSize = static_cast<int>(std::lround(oldSize));
        }
    }
}

void EffectUpScore::RemapReferences(const vel::CloneMap& map) {
    myText = map.Map(myText);
}

}  // namespace vel
