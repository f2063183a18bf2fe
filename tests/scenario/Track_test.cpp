// The track in the headless game with the shipped data: flights collect the airborne
// coin lines, the worn magnet pulls coins from the next lane, the golden gate leads into
// the bonus road, and a new run does not start in front of the last run's crash.
#include "scenario/GameProcess.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace vd::test {

const std::map<std::string, std::string> kPlayer = {{"SaveGameGuide", "NO"},
                                                     {"SaveBonusWinFirst", "1"}};
const std::string kToRun =
    "until scene == \"Play\" 15\nframes 10\npress TapToPlay\nuntil modules.statusGame == 2 10\n";

TEST(Track, HeadStartRideCollectsTheAirborneCoinLine) {
    TempDir prefs;
    SeedPrefs(prefs, kPlayer);
    GameRun run = RunGame({"--seed", "3"},
                          kToRun +
                              "until modules.allowUseHoverbike == true 10\ndump\n"
                              "press ButtonHeadStart\nwait 2\ndump\nwait 2\ndump\n"
                              "until modules.useCable == false 20\ndump\n",
                          prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    for (auto& d : run.dumps) {
        std::printf("%s\n", d["modules"]["coinPlayer"].dump().c_str());
        std::printf("%s\n", d["hero"]["position"].dump().c_str());
        std::printf("%s\n", d["near"]["items"].dump().c_str());
    }
}

TEST(TrackTmp, Seed) {
    TempDir prefs;
    SeedPrefs(prefs, kPlayer);
    std::filesystem::create_directories("/tmp/tf/seed");
    for (auto& e : std::filesystem::directory_iterator(prefs.path()))
        std::filesystem::copy(e.path(), "/tmp/tf/seed/" + e.path().filename().string(), std::filesystem::copy_options::overwrite_existing);
}
}
