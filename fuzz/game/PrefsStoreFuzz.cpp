// libFuzzer target: a preference store file as anything might leave it, then the game's
// start-up load of every stored value. The load must hold whatever the file holds, and
// every count must come out within the range the game can use.
#include "game/localization/AllLanguages.hpp"
#include "game/state/Modules.hpp"
#include "game/state/SaveLoadData.hpp"
#include "platform/io/Device.hpp"
#include "platform/io/Log.hpp"
#include "platform/io/PrefsStore.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

using namespace vel;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool Within(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vel::log::SetLevel(vel::log::Level::Off);
    // The identifier of the device the seed corpus was written on (its check copies
    // were enciphered with its first five characters).
    vel::Device::SetDeviceId("fuzz0device");
    vel::Device::SetSystemLanguage("English");
    vel::Device::SetClock(vel::DateTime{2026, 12, 25, 9, 0, 0});
    AllLanguages::Load(std::filesystem::path(VELMORA_SOURCE_DIR) / "data" / "localization" /
                       "languages.json");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // No folder: the store lives in memory and no flush touches the disk.
    vel::PrefsStore::Close();
    const vel::PrefsStore::LoadReport report = vel::PrefsStore::ReadText(text);
    if (!report.readable) Check(vel::PrefsStore::Entries().empty());
    for (const auto& [key, value] : vel::PrefsStore::Entries()) {
        if (const auto* s = std::get_if<std::string>(&value)) {
            Check(s->size() <= vel::PrefsStore::kMaxValueBytes);
        }
    }

    Modules::ResetToDefaults();
    Modules::LoadDataSave();
    Check(Within(Modules::totalCoin, 0, 2147483520));
    Check(Within(Modules::totalKey, 0, 2147483520));
    Check(Modules::totalScore >= 0.0f);
    Check(Within(Modules::totalSkis, 0, Modules::maxHoverboard));
    Check(Within(Modules::totalHeadStart, 0, Modules::maxHeadstart));
    Check(Within(Modules::totalScoreBooster, 0, Modules::maxScorebooster));
    for (int level :
         {Modules::levelUpgradePower, Modules::levelUpgradeMagnet, Modules::levelUpgradeRocket,
          Modules::levelUpgradeXPoint, Modules::levelUpgradeCable, Modules::levelUpgradeSkis}) {
        Check(Within(level, 0, Modules::maxLevelItem));
    }
    Check(Within(Modules::volumeBackground, 0, 1) && Within(Modules::volumeAction, 0, 1));
    Check(Within(Modules::valueSensitivity, 0, 100));
    Check(Modules::indexLanguage >= 0 && Modules::indexRunTerrain >= 0);
    Check(Modules::bonusWin >= 0 && Modules::totalWin >= 0);
    Check(Modules::namePlayOnline.find(' ') == std::string::npos);
    return 0;
}
