// LoadListEnemy: score post, then the country rival list.
#include "game/online/LoadListEnemy.hpp"

#include "game/online/ScorePost.hpp"
#include "game/online/WebRequest.hpp"
#include "game/state/Modules.hpp"
#include "platform/io/Log.hpp"

#include <charconv>
#include <string_view>

namespace vel {

// Runs the rival round of a run reset. CallStart empties the shared lists in Modules, starts the
// score post and then polls: PostScoreWorld reschedules itself until the post routine has set
// statusPost, and only then fetches the rivals. The reply is parsed by a static function that
// drops unusable lines, and the rest is appended to the lists. The names registered here are the
// ones Invoke and CancelInvoke use.
LoadListEnemy::LoadListEnemy() {
    RegisterCall("CallStart", &LoadListEnemy::CallStart);
    RegisterCall("PostScore", &LoadListEnemy::PostScore);
    RegisterCall("PostScoreWorld", &LoadListEnemy::PostScoreWorld);
    RegisterCall("GetScoreCountry", &LoadListEnemy::GetScoreCountry);
}

void LoadListEnemy::Awake() {
    if (!current_) current_ = this;
}

void LoadListEnemy::OnDestroy() {
    if (current_ == this) current_ = nullptr;
}

void LoadListEnemy::CallStart() {
    // Must be lowered before the new post starts, or PostScoreWorld would take the previous
    // round's result for this one and fetch too early.
    statusPost = false;
    Modules::fbNameEnemy.clear();
    Modules::fbAvatarEnemy.clear();
    Modules::fbHighScore.clear();
    // A reset while an earlier round is still waiting starts over, not a second round.
    CancelInvoke("PostScoreWorld");
    if (Modules::countryEnemy != 1) return;
    PostScore();
    PostScoreWorld();
}

void LoadListEnemy::PostScore() {
    StartRoutine(PostScoreRoutine());
}

vel::Routine LoadListEnemy::PostScoreRoutine() {
    co_await ScorePost::Run(&statusPost);
}

void LoadListEnemy::PostScoreWorld() {
    if (!statusPost) {
        Invoke("PostScoreWorld", 1.0f);
        return;
    }
    GetScoreCountry();
}

void LoadListEnemy::GetScoreCountry() {
    StartRoutine(GetScoreCountryRoutine());
}

vel::Routine LoadListEnemy::GetScoreCountryRoutine() {
    vel::HttpForm form;
    form.Add("table", ScorePost::kTable)
        .Add("limit", "30")
        .Add("country", ScorePost::CountryCode());
    // Lives in the routine's own frame, so the pointer handed to Post stays valid while the
    // routine is suspended.
    WebReply reply;
    co_await WebRequest::Post(Modules::linkGetCountry, std::move(form), Modules::requestTime,
                              Modules::maxTime, &reply);
    // The three lists grow together: one index means the same rival in each of them.
    for (RivalLine& r : ParseRivals(reply.text, Modules::totalScore)) {
        Modules::fbNameEnemy.push_back(std::move(r.name));
        Modules::fbHighScore.push_back(r.score);
        Modules::fbAvatarEnemy.push_back(std::move(r.avatar));
    }
}

bool LoadListEnemy::ParseScore(const std::string& field, long long& out) {
    const char* first = field.data();
    const char* last = field.data() + field.size();
    // std::from_chars accepts a minus sign but no plus, so the plus is stepped over first.
    if (first != last && *first == '+') ++first;  // an explicit plus sign is still a number
    const auto [end, ec] = std::from_chars(first, last, out);
    // The whole field must be consumed: "12.5" stops at the dot and fails, as does a number too
    // large for long long.
    return ec == std::errc() && end == last && first != last;
}

std::vector<RivalLine> LoadListEnemy::ParseRivals(const std::string& reply, float best) {
    std::vector<RivalLine> out;
    if (reply.empty() || reply == "null") return out;
    std::string_view rest(reply);
    while (!rest.empty()) {
        const size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;

        std::vector<std::string_view> fields;
        size_t start = 0;
        // Stops after three fields, so "Ann;a.png;120;x" still gives the score 120 and the rest is
        // ignored.
        while (fields.size() < 3) {
            const size_t semi = line.find(';', start);
            fields.push_back(line.substr(start, semi - start));
            if (semi == std::string_view::npos) break;
            start = semi + 1;
        }
        long long score = 0;
        if (fields.size() < 3 || !ParseScore(std::string(fields[2]), score)) {
            vel::log::Debug("Online", "rival line skipped: {}", line.substr(0, 80));
            continue;
        }
        // Compared in double: a float would round large scores and move the tie line.
        if (static_cast<double>(score) < static_cast<double>(best)) continue;
        // With a best of 100, a score of 100 is kept and 99 is dropped.
        out.push_back({std::string(fields[0]), std::string(fields[1]), static_cast<float>(score)});
    }
    return out;
}

}  // namespace vel
