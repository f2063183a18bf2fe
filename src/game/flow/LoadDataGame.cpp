// Start-up: screen policy, time scale, launch counter, stored values.
#include "game/flow/LoadDataGame.hpp"

#include "game/flow/RunSession.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/Time.hpp"
#include "platform/io/Log.hpp"
#include "platform/io/PrefsStore.hpp"

#include <algorithm>

namespace vel {

void LoadDataGame::Awake() {
    // Screen sleep: never-sleep, then follow the system setting. The desktop build has
    // no sleep policy of its own; the second setting is the one that holds anyway.
    vel::Time::setTimeScale(1.0f);
    Modules::totalUseGame = std::clamp(vel::PrefsStore::GetInt("SaveTotalUseGame", 0), 0, 1000);
    if (Modules::totalUseGame == 0) {
        // First launch: the daily free hoverboard and key timers start now.
        Modules::SaveNewDateTime("GetSkis");
        Modules::SaveNewDateTime("GetKey");
    }
    Modules::totalUseGame += 1;
    if (Modules::totalUseGame > 1000) Modules::totalUseGame = 1000;
    vel::PrefsStore::SetInt("SaveTotalUseGame", Modules::totalUseGame);
    vel::PrefsStore::Save();
    Modules::LoadDataSave();
    RunSession::AfterLoad();
    Modules::listResources = listResources;
    vel::log::Info("Start", "launch {} loaded", Modules::totalUseGame);
}

}  // namespace vel
