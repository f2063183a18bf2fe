// MultiplayerRanking: score post, then the multiplayer list.
#include "game/online/MultiplayerRanking.hpp"

#include "game/online/ScorePost.hpp"
#include "game/online/WebRequest.hpp"
#include "game/state/Modules.hpp"

#include <string_view>

namespace vel {

// Posts the player's score, waits until that post is taken, then fetches and parses the
// multiplayer list. The post routine and the waiting method share statusPost: the routine is
// handed its address, and PostDataMultiplayer re-arms itself each second while it is false. A
// usable reply replaces rows before onRanking is called.
MultiplayerRanking::MultiplayerRanking() {
    RegisterCall("StartLoadRanking", &MultiplayerRanking::StartLoadRanking);
    RegisterCall("PostDataMultiplayer", &MultiplayerRanking::PostDataMultiplayer);
    RegisterCall("GetDataMultiplayer", &MultiplayerRanking::GetDataMultiplayer);
}

void MultiplayerRanking::StartLoadRanking() {
    // Cleared before the new post starts; a true left from an earlier one would let the fetch run
    // ahead of this score.
    statusPost = false;
    // Pressing the ranking button again restarts the wait instead of adding a second one.
    CancelInvoke("PostDataMultiplayer");
    StartRoutine(PostScoreRoutine());
    PostDataMultiplayer();
}

vel::Routine MultiplayerRanking::PostScoreRoutine() {
    co_await ScorePost::Run(&statusPost);
}

void MultiplayerRanking::PostDataMultiplayer() {
    if (!statusPost) {
        Invoke("PostDataMultiplayer", 1.0f);
        return;
    }
    GetDataMultiplayer();
}

void MultiplayerRanking::GetDataMultiplayer() {
    StartRoutine(GetDataRoutine());
}

vel::Routine MultiplayerRanking::GetDataRoutine() {
    vel::HttpForm form;
    form.Add("table", ScorePost::kTable).Add("limit", "30");
    WebReply reply;
    co_await WebRequest::Post(Modules::linkGetDataMultiplayer, std::move(form),
                              Modules::requestTime, Modules::maxTime, &reply);
    // Leaving here keeps the rows and the loaded flag of an earlier reply.
    if (reply.text.empty() || reply.text == "null") co_return;
    rows = ParseRanking(reply.text);
    loaded = true;
    if (onRanking) onRanking(rows);
}

std::vector<RankingRow> MultiplayerRanking::ParseRanking(const std::string& reply) {
    std::vector<RankingRow> out;
    if (reply.empty() || reply == "null") return out;
    std::string_view rest(reply);
    int line = 0;
    // The number advances on skipped lines too: "A;x;5", an empty line and "B;y;3" give rows with
    // index 1 and 3.
    for (bool more = true; more; ++line) {
        const size_t nl = rest.find('\n');
        std::string_view text = rest.substr(0, nl);
        more = nl != std::string_view::npos;
        rest = more ? rest.substr(nl + 1) : std::string_view();
        if (text.empty()) continue;

        RankingRow row;
        row.line = line;
        row.index = line + 1;
        std::string* fields[] = {&row.name, &row.avatar, &row.score, &row.win};
        size_t start = 0;
        int found = 0;
        for (std::string* f : fields) {
            // On the last field semi is npos, and the huge length that results makes substr take
            // the rest of the line. "A;x;" therefore still counts three fields, with an empty
            // score.
            const size_t semi = text.find(';', start);
            *f = std::string(text.substr(start, semi - start));
            ++found;
            if (semi == std::string_view::npos) break;
            start = semi + 1;
        }
        // A line without a score is skipped; it still takes its number, like an empty one.
        if (found < 3) continue;
        out.push_back(std::move(row));
    }
    return out;
}

}  // namespace vel
