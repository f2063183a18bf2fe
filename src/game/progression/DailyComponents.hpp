// Scene-file readers of the daily mission and challenge components.
#pragma once

namespace vd {

void RegisterDailyComponents();

}  // namespace vd
