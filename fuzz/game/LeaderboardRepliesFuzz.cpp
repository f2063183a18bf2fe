// libFuzzer target: the leaderboard's plain-text replies as the game reads them: the
// ranking lines of the online dialog, the country rivals shown during a run, and the
// day's mission and challenge records.
#include "game/online/DailyRecordFetch.hpp"
#include "game/online/LoadListEnemy.hpp"
#include "game/online/MultiplayerRanking.hpp"
#include "game/state/Modules.hpp"
#include "platform/io/Log.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace vel;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool OneLine(const std::string& s) {
    return s.find('\n') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vel::log::SetLevel(vel::log::Level::Off);
    return 0;
}

// Input: four bytes of the player's best score (a float), then the reply.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    float best = 0.0f;
    if (size >= sizeof best) {
        std::memcpy(&best, data, sizeof best);
        data += sizeof best;
        size -= sizeof best;
    }
    const std::string reply(reinterpret_cast<const char*>(data), size);

    int lastLine = -1;
    for (const RankingRow& row : MultiplayerRanking::ParseRanking(reply)) {
        Check(row.line > lastLine && row.index == row.line + 1);
        Check(OneLine(row.name) && OneLine(row.avatar) && OneLine(row.score));
        Check(row.score.find(';') == std::string::npos);
        lastLine = row.line;
    }
    for (const RivalLine& rival : LoadListEnemy::ParseRivals(reply, best)) {
        Check(OneLine(rival.name) && OneLine(rival.avatar));
        Check(rival.name.find(';') == std::string::npos);
    }
    long long score = 0;
    (void)LoadListEnemy::ParseScore(reply, score);

    for (const DailyRecordKind kind : {DailyRecordKind::Missions, DailyRecordKind::Challenge}) {
        Modules::ResetToDefaults();
        const bool missions = kind == DailyRecordKind::Missions;
        const bool taken = DailyRecordFetch::TakeReply(kind, reply);
        Check(taken == DailyRecordFetch::IsValid(kind, reply));
        if (!taken) continue;
        // The accepted record is what the mission or challenge is read from.
        if (missions) {
            Check(Modules::dataMissionsNew == reply);
            Modules::dataMissionsUse = reply;
            Modules::ResetMissions();
        } else {
            Check(Modules::dataChallengeNew == reply);
            Modules::dataChallengeUse = reply;
            Modules::ResetChallenge();
        }
    }
    return 0;
}
