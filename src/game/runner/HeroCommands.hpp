// HeroCommands: the one door through which a player's commands reach the hero, whether
// a finger or the bot gives them, so that a recording of the run sees every one.
#pragma once

#include <functional>

namespace vel {

class HeroController;

enum class HeroCommand : char { left = 'L', right = 'R', up = 'U', down = 'D', board = 'B' };

class HeroCommands {
  public:
    // Gives `c` to the hero. `more`: the hero may keep it for when it can act on it;
    // `late`: given after the hero's own update this frame (the bot's place).
    static void Give(HeroController& hero, HeroCommand c, bool more, bool late);
    // Gives `c` without telling anyone (a replay feeding the hero).
    static void Apply(HeroController& hero, HeroCommand c, bool more);

    // Told of every command given (the run's recorder).
    static inline std::function<void(HeroCommand, bool more, bool late)> onGiven;
    // While a replay plays, the finger gives nothing: the replay's commands of the
    // finger's place come from here instead, once per frame.
    static inline std::function<void()> replayFinger;
};

}  // namespace vel
