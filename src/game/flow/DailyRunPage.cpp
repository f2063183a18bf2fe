// DailyRunPage: layout in, the board's fetch and parse, the daily post, watching.
#include "game/flow/DailyRunPage.hpp"

#include "game/flow/LayoutFile.hpp"
#include "game/flow/PageMainGame.hpp"
#include "game/flow/RunSession.hpp"
#include "game/localization/AllLanguages.hpp"
#include "game/online/ScorePost.hpp"
#include "game/online/WebRequest.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/io/Device.hpp"
#include "platform/io/Log.hpp"
#include "platform/io/Settings.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Text.hpp"

#include <filesystem>
#include <sstream>

namespace vel {
namespace {

// Runs the daily contest's page, from the menu button to the board, the run and the posting of its
// score. Awake loads the layout and wires the buttons, and Update shows or hides the entry and
// watch buttons from the game state. Opening the board starts a coroutine that requests the day's
// list, parses it and fills the texts. A recorded daily run comes back through a hook in
// RunSession, which finds the page through gPage and posts the score with its replay. status_
// carries the outcome of that post to the next opening of the board.
constexpr const char* kArea = "Daily";
constexpr size_t kBoardRows = 30;

DailyRunPage* gPage = nullptr;

bool Active(const vel::GameObject* g) {
    return g && g->activeInHierarchy();
}

void Show(vel::GameObject* g, bool on) {
    // Update calls this every frame, so SetActive runs only on a real change.
    if (g && g->activeSelf() != on) g->SetActive(on);
}

std::string Link(const char* path) {
    return Modules::ServerLink(path);
}

}  // namespace

DailyRunPage::DailyRunPage() = default;

// Packs each three bytes into 24 bits and writes them as four letters of 6 bits; a remainder is
// padded with '='. "Man" becomes "TWFu", "Ma" becomes "TWE=" and "M" becomes "TQ==".
std::string DailyRunPage::Base64(const std::string& bytes) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups: 4 bytes need 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts keep bytes from 0x80 up from turning negative and filling the upper bits.
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += abc[(v >> 18) & 63];
        out += abc[(v >> 12) & 63];
        out += abc[(v >> 6) & 63];
        out += abc[v & 63];
    }
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += abc[(v >> 18) & 63];
        out += abc[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? abc[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Reads rows of three fields until a "rank" line, the only place where ok is set. A reply that is
// empty, cut off before that line or in another format therefore counts as failed.
DailyRunPage::Board DailyRunPage::ParseBoard(const std::string& reply) {
    Board b;
    std::istringstream in(reply);
    for (std::string line; std::getline(in, line);) {
        // getline removes only the line feed, so a reply with CRLF endings would leave a carriage
        // return in the last field.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> parts;
        std::stringstream ls(line);
        for (std::string p; std::getline(ls, p, ';');) parts.push_back(p);
        if (parts.size() == 3 && parts[0] == "rank") {
            try {
                b.rank = std::stoi(parts[1]);
                b.rankScore = std::stol(parts[2]);
                b.ok = true;
            } catch (const std::exception&) {
                // stoi and stol throw on text that is no number or out of range; the whole board
                // is dropped rather than shown in part.
                return Board{};
            }
            break;
        }
        // One malformed row, or a 31st one, rejects the whole reply.
        if (parts.size() != 3 || b.rows.size() >= kBoardRows) return Board{};
        // The place comes from the row's position and the middle field is not shown: "Ann;x;500"
        // as the first row gives "1. Ann  500".
        b.rows.push_back(std::to_string(b.rows.size() + 1) + ". " + parts[0] + "  " + parts[2]);
    }
    return b;
}

void DailyRunPage::SetText(vel::Text* t, const std::string& s) {
    if (t) t->text = s;
}

void DailyRunPage::Awake() {
    gPage = this;
    vel::GameObject* root = LoadLayoutOnCanvas(gameObject(), "DailyRunCanvas", file, sortingOrder,
                                               kArea, "daily run page");
    // Returning here also leaves the run hook unset, so this page posts no runs without its
    // layout.
    if (!root) return;
    entry_ = root->FindChild("ButtonDailyRun");
    watch_ = root->FindChild("ButtonWatchBest");
    board_ = root->FindChild("DailyBoard");
    auto text = [&](const char* name) {
        vel::GameObject* g = board_ ? board_->FindChild(name) : nullptr;
        return g ? g->GetComponent<vel::Text>() : nullptr;
    };
    textDate_ = text("TextDate");
    textRows_ = text("TextRows");
    textRank_ = text("TextRank");
    textStatus_ = text("TextStatus");
    auto wire = [&](vel::GameObject* parent, const char* name, std::function<void()> f) {
        vel::GameObject* g = parent ? parent->FindChild(name) : nullptr;
        auto* b = g ? g->GetComponent<vel::Button>() : nullptr;
        // A missing button is logged and skipped, so the others still get wired.
        if (!b) {
            vel::log::Error(kArea, "{}: no button {}", file, name);
            return;
        }
        b->onClick.AddListener(std::move(f));
    };
    wire(root, "ButtonDailyRun", [this] { OpenBoard(); });
    wire(root, "ButtonWatchBest", [this] { WatchBest(); });
    wire(board_, "ButtonDailyPlay", [this] { PlayDaily(); });
    wire(board_, "ButtonDailyClose", [this] { CloseBoard(); });
    // All three start hidden; Update brings up the first two when their conditions hold, and
    // OpenBoard shows the board.
    Show(entry_, false);
    Show(watch_, false);
    Show(board_, false);
    RunSession::onRunRecorded = [](const ReplayFile& run) {
        if (gPage && run.mode == "daily")
            gPage->StartRoutine(gPage->PostRun(run.date, run.score, run.Text()));
    };
}

void DailyRunPage::OnDestroy() {
    // A newer page may already have taken over gPage and the hook in its Awake; an older one must
    // not clear them.
    if (gPage == this) {
        gPage = nullptr;
        RunSession::onRunRecorded = nullptr;
    }
}

void DailyRunPage::Update() {
    PageMainGame* page = PageMainGame::instance();
    // The day's contest opens once the guided first run is done.
    const bool menu = page && Modules::statusGame == StatusGame::menu &&
                      Active(page->containUIMenu) && !Active(board_) && !RunSession::replaying() &&
                      Modules::gameGuide != "YES";
    Show(entry_, menu);
    // The results page offers the best run, once there is one.
    const bool results = Active(Modules::containAchievement) && watchReplay &&
                         !RunSession::bestRunFile().empty() && !RunSession::replaying();
    // Needs the results on screen, a player hook, a stored best run and no replay in progress.
    Show(watch_, results);
}

void DailyRunPage::OpenBoard() {
    Show(board_, true);
    const std::string date = RunSession::TodayUtc();
    SetText(textDate_, date);
    // Cleared so that old rows and rank do not stand there while the new request runs.
    SetText(textRows_, "");
    SetText(textRank_, "");
    SetText(textStatus_, status_);
    // An empty link means there is no server to ask, so the offline text appears at once and no
    // request starts.
    if (Link("DailyRunTop").empty()) {
        SetText(textRank_, AllLanguages::Get(AllLanguages::dailyOffline));
        return;
    }
    StopAllRoutines();
    StartRoutine(FetchBoard(date));
}

void DailyRunPage::CloseBoard() {
    Show(board_, false);
}

void DailyRunPage::PlayDaily() {
    PageMainGame* page = PageMainGame::instance();
    // The board may still be open when the game has left the menu; a run starts only from there.
    if (!page || Modules::statusGame != StatusGame::menu) return;
    Show(board_, false);
    status_.clear();
    // The day's track is laid again from the date's seed, then the run starts.
    RunSession::SetDaily(true);
    // Must follow the switch to daily mode, or the reset would lay the track without it.
    page->ResetGame(false);
    page->ClickPlayGame(true);
}

void DailyRunPage::WatchBest() {
    const std::string best = RunSession::bestRunFile();
    if (best.empty() || !watchReplay) return;
    if (!watchReplay(best)) vel::log::Warn(kArea, "cannot play {}", best);
}

// The date is taken by value because the coroutine outlives the call that started it.
vel::Routine DailyRunPage::FetchBoard(std::string date) {
    vel::HttpForm form;
    form.Add("date", date).Add("id", vel::Device::DeviceId());
    WebReply reply;
    // The form and reply live in the coroutine's frame, so the pointer stays valid while the
    // request is pending.
    co_await WebRequest::Post(Link("DailyRunTop"), form, Modules::requestTime, Modules::maxTime,
                              &reply);
    const Board b = ParseBoard(reply.text);
    if (!b.ok) {
        SetText(textRank_, AllLanguages::Get(AllLanguages::dailyOffline));
        co_return;
    }
    std::string rows;
    for (const std::string& r : b.rows) rows += r + "\n";
    SetText(textRows_, rows);
    // A rank of 0 or below means the player is not on the list; rank 12 with score 3400 reads "12
    // (3400)" after the label.
    SetText(textRank_, b.rank > 0
                           ? AllLanguages::Get(AllLanguages::dailyYourRank) + " " +
                                 std::to_string(b.rank) + "  (" + std::to_string(b.rankScore) + ")"
                           : AllLanguages::Get(AllLanguages::dailyNotRanked));
}

vel::Routine DailyRunPage::PostRun(std::string date, long score, std::string replay) {
    const std::string url = Link("DailyRunPost");
    if (url.empty()) co_return;  // offline: the run stays kept as the best daily run
    vel::HttpForm form;
    form.Add("id", vel::Device::DeviceId())
        .Add("name", Modules::fbName)
        .Add("country", ScorePost::CountryCode())
        .Add("avatar", Modules::fbLinkAvatar.empty() ? std::string("Null") : Modules::fbLinkAvatar)
        .Add("score", std::to_string(score))
        .Add("date", date)
        .Add("replay", Base64(replay));
    // Goes from "sending" to "posted" or "refused"; without a server link it is not touched.
    postState = "sending";
    WebReply reply;
    co_await WebRequest::Post(url, form, Modules::requestTime, Modules::maxTime, &reply);
    // Only the exact text "Done" counts as accepted; an empty reply or one with extra characters
    // is a refusal.
    postState = reply.text == "Done" ? "posted" : "refused";
    if (reply.text == "Done") {
        status_ = AllLanguages::Get(AllLanguages::dailyPosted);
        vel::log::Info(kArea, "daily score {} of {} posted", score, date);
    } else {
        status_ = AllLanguages::Get(AllLanguages::dailyPostFailed);
        // Cut to 80 characters so that a long error page does not fill the log.
        vel::log::Warn(kArea, "daily score {} of {} not taken: {}", score, date,
                       reply.text.empty() ? std::string("no reply") : reply.text.substr(0, 80));
    }
}

}  // namespace vel
