// Scene-file readers of the daily mission and challenge components.
#pragma once

namespace vel {

void RegisterDailyComponents();

}  // namespace vel
