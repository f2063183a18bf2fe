// HeroCommands: recording hook and dispatch of the four moves and the hoverboard.
#include "game/runner/HeroCommands.hpp"

#include "game/runner/HeroController.hpp"

namespace vel {

// The recorder is told before the hero acts, so it also hears of commands the hero then refuses or
// buffers. `late` goes to the recorder alone.
void HeroCommands::Give(HeroController& hero, HeroCommand c, bool more, bool late) {
    if (onGiven) onGiven(c, more, late);
    Apply(hero, c, more);
}

void HeroCommands::Apply(HeroController& hero, HeroCommand c, bool more) {
    switch (c) {
        case HeroCommand::left:
            hero.MoveLeft(more);
            break;
        case HeroCommand::right:
            hero.MoveRight(more);
            break;
        case HeroCommand::up:
            hero.MoveUp(more);
            break;
        case HeroCommand::down:
            hero.MoveDown(more);
            break;
        case HeroCommand::board:
            // The board call takes no `more`, so a board command is never buffered from here.
            hero.UseSkis();
            break;
    }
}

}  // namespace vel
