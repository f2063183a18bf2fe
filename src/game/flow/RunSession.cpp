// RunSession: seeding, the run clock, recording, keeping and replaying runs.
//
// Sections: session state · the ghost · the run clock and the replay's driver · keeping
// runs · configuration · replaying · the daily run · hooks.
#include "game/flow/RunSession.hpp"

#include "game/flow/ButtonItemBuy.hpp"
#include "game/flow/MessageSaveMe.hpp"
#include "game/flow/PageMainGame.hpp"
#include "game/runner/HeroCommands.hpp"
#include "game/runner/HeroController.hpp"
#include "game/state/Modules.hpp"
#include "game/state/RunRandom.hpp"
#include "game/track/TerrainController.hpp"
#include "platform/core/Component.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Random.hpp"
#include "platform/core/Time.hpp"
#include "platform/io/Device.hpp"
#include "platform/io/Log.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/MeshFactory.hpp"
#include "platform/render/MeshRenderer.hpp"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

namespace vel {
namespace {

// Turns a run into a list of events keyed by frame number, and plays such a list back at the same
// numbers. PrepareRun seeds RunRandom and notes the track position, OnTap opens a fresh record,
// and the clock's next BeginFrame starts the count; commands and buttons are then appended until
// OnRunEnd closes the record and writes it. For a replay, StartReplay splits the stored list into
// finger, late and button events, each fed from its own point in the frame. Everything shares the
// one Session behind S(), so PrepareRun, OnTap, BeginFrame and OnRunEnd have to come in that
// order.
constexpr const char* kArea = "Replay";

// The saved track position: where the next run's track starts.
const char* const kTrackFields[] = {"indexTypeTerrain", "indexRunTerrain", "pointRunTerrain",
                                    "pointHeroTerrain", "listCodeTerrain"};

// StartReplay sorts events by this test: a letter not listed here lands among the buttons, where
// PressButton ignores the ones it has no case for.
bool IsHeroCommand(char c) {
    return c == 'L' || c == 'R' || c == 'U' || c == 'D' || c == 'B';
}

// ============================================================ session state

struct Replay {
    ReplayFile file;
    // Each list keeps the file's order. Feeding stops at the first event that is not yet due, so
    // frames have to be ascending or a later entry holds back the ones behind it.
    std::vector<ReplayEvent> finger, late, buttons;
    // These only move forward, so an event is handed out once.
    size_t nextFinger = 0, nextLate = 0, nextButton = 0;
    // Set by OnRunEnd alone, whereas done is also set when the clock reaches the file's endFrame.
    bool runEnded = false;
    bool done = false;
    bool started = false;
    int menuFrames = 0;
};

// Where the hero was at one physics step: lane offset, height, distance down the track.
struct GhostSample {
    float x = 0, y = 0;
    double distance = 0;
};

struct Session {
    RunSession::Config config;
    bool installed = false;
    bool tapped = false;  // the run starts with the next frame
    bool running = false;
    long frame = 0;
    // The engine's fixed step count when the run's clock started; steps() subtracts it.
    long tapSteps = 0;
    ReplayFile rec;
    // The kTrackFields values as PrepareRun saw them. OnTap lays them over the record, so a change
    // to those fields between the two calls does not reach it.
    vel::Json trackValues = vel::Json::object();
    std::optional<Replay> replay;
    bool daily = false;
    std::vector<GhostSample> path;   // this run's, one a step
    std::vector<GhostSample> ghost;  // the best daily run of the day, while it is shown
    vel::GameObject* ghostFigure = nullptr;
};

// Built on first use. Uninstall assigns a new Session to the same object, so references stay valid
// while their contents are reset.
Session& S() {
    static Session s;
    return s;
}

// A name that the dump lacks is left out of the result rather than stored as null.
vel::Json PlayValues() {
    const vel::Json all = Modules::DumpFields();
    vel::Json out = vel::Json::object();
    for (const std::string& name : PlayValueNames()) {
        if (auto it = all.find(name); it != all.end()) out[name] = *it;
    }
    return out;
}

// Relies on HeroCommand's values being the recorded letters themselves; the recorder in Install
// casts the other way.
HeroCommand ToCommand(char c) {
    return static_cast<HeroCommand>(c);
}

// Feeds the hero the due commands of one place (the finger's or the bot's).
void Feed(std::vector<ReplayEvent>& list, size_t& next) {
    Session& s = S();
    HeroController* hero = MainHero();
    // The test is <= and not ==, so an event whose frame has already passed is still given at the
    // next call.
    while (next < list.size() && list[next].frame <= s.frame) {
        // The index advances even when there is no hero: a due command is then dropped, not saved
        // for later.
        const ReplayEvent& e = list[next++];
        if (hero) HeroCommands::Apply(*hero, ToCommand(e.command), e.more);
    }
}

MessageSaveMe* SaveMe() {
    vel::GameObject* box = Modules::mesSaveMeBox;
    return box && vel::GameObject::IsAlive(box) ? box->GetComponent<MessageSaveMe>() : nullptr;
}

// Looks at direct children only and skips inactive ones, so a replay cannot press a booster button
// that is hidden. The first match wins.
ButtonItemBuy* BoosterButton(const std::string& code) {
    vel::GameObject* holder = Modules::containButtonBuy;
    if (!holder) return nullptr;
    for (const auto& child : holder->children()) {
        auto* b = child->GetComponent<ButtonItemBuy>();
        if (b && b->codeItem == code && child->activeInHierarchy()) return b;
    }
    return nullptr;
}

// Calls the components' own handlers, so a replayed press has the effects of a real one. A booster
// button that is not there is logged; a missing save-me box drops the press silently.
void PressButton(const ReplayEvent& e) {
    switch (e.command) {
        case 'I':
            if (ButtonItemBuy* b = BoosterButton(e.item)) {
                b->ClickButton();
            } else {
                vel::log::Warn(kArea, "frame {}: no booster button {}", e.frame, e.item);
            }
            break;
        case 'K':
            if (MessageSaveMe* m = SaveMe()) m->ButtonSaveMeClick();
            break;
        case 'A':
            if (MessageSaveMe* m = SaveMe()) m->CallReward(true);
            break;
        case 'G':
            if (MessageSaveMe* m = SaveMe()) m->PanelOutsideClick();
            break;
        default:
            break;
    }
}

// ============================================================ the ghost

constexpr const char* kGhostMagic = "velmora-ghost 1 ";

// Writes a text line with the date, then 12 bytes per physics step: three 32-bit integers in the
// machine's own byte order. An x of 1.234 is stored as 123 and comes back as 1.23. LoadGhost has
// to follow any change made here.
void SaveGhost(const std::filesystem::path& file, const std::string& date,
               const std::vector<GhostSample>& path) {
    std::string bytes = kGhostMagic + date + "\n";
    for (const GhostSample& g : path) {
        // Centimetres are fine enough for a figure seen beside the runner.
        const int32_t v[3] = {static_cast<int32_t>(std::lround(g.x * 100.0f)),
                              static_cast<int32_t>(std::lround(g.y * 100.0f)),
                              static_cast<int32_t>(std::llround(g.distance * 100.0))};
        bytes.append(reinterpret_cast<const char*>(v), sizeof v);
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<GhostSample> LoadGhost(const std::filesystem::path& file, const std::string& date) {
    std::ifstream in(file, std::ios::binary);
    std::string head;
    // The whole first line must match, so a ghost from another date or format counts as none.
    if (!in || !std::getline(in, head) || head != kGhostMagic + date) return {};
    std::vector<GhostSample> out;
    int32_t v[3];
    // Ends at the first read that cannot fill all three integers, so a cut-off last sample is
    // ignored.
    while (in.read(reinterpret_cast<char*>(v), sizeof v))
        out.push_back({v[0] / 100.0f, v[1] / 100.0f, v[2] / 100.0});
    return out;
}

// A see-through figure of body and head: drawn only, it touches nothing.
vel::GameObject* MakeGhostFigure() {
    auto material = vel::MakeMaterial({0.55f, 0.8f, 1.0f, 0.4f}, "Ghost");
    material->transparent = true;
    material->unlit = true;
    // Beside the hero, in the frame the hero moves in.
    vel::GameObject* hero = Modules::mainCharacter;
    vel::GameObject* root = vel::GameObject::Create(
        "Ghost", hero && hero->parent() ? &hero->parent()->transform() : nullptr);
    // Body and head hang on the root with fixed offsets, which is why MoveGhost only has to place
    // the root.
    vel::GameObject* body = vel::GameObject::Create("GhostBody", &root->transform());
    body->transform().setLocalPosition({0.0f, 0.8f, 0.0f});
    body->AddComponent<vel::MeshRenderer>(vel::MeshFactory::Capsule(0.35f, 1.5f), material);
    vel::GameObject* head = vel::GameObject::Create("GhostHead", &root->transform());
    head->transform().setLocalPosition({0.0f, 1.85f, 0.0f});
    head->AddComponent<vel::MeshRenderer>(vel::MeshFactory::Sphere(0.3f), material);
    // Drawn by the cameras that draw the hero.
    if (hero) {
        for (vel::GameObject* g : {root, body, head}) g->setLayer(hero->layer());
    }
    return root;
}

// Matches the two runs by step number, not by distance: the player's nth step shows the ghost's
// nth sample. The caller must already have added this step to the path, since its last entry is
// read below.
void MoveGhost() {
    Session& s = S();
    vel::GameObject* fig = s.ghostFigure;
    if (!fig || !vel::GameObject::IsAlive(fig)) return;
    const size_t k = s.path.empty() ? 0 : s.path.size() - 1;
    if (k >= s.ghost.size()) {
        fig->SetActive(false);  // the ghost's run ended here
        return;
    }
    const GhostSample& g = s.ghost[k];
    // With the ghost at 120.5 and the player at 118.0 this gives 2.5, used directly as local z:
    // the figure stands 2.5 in front of the frame's origin, and falls behind it when the value is
    // negative.
    const double ahead = g.distance - s.path.back().distance;
    fig->transform().setLocalPosition({g.x, g.y, static_cast<float>(ahead)});
}

// Harmless when no ghost exists. It empties the samples too, so BeginFrame calls it before loading
// new ones.
void RemoveGhost() {
    Session& s = S();
    if (s.ghostFigure && vel::GameObject::IsAlive(s.ghostFigure)) vel::Destroy(s.ghostFigure);
    s.ghostFigure = nullptr;
    s.ghost.clear();
}

// ============================================================ the run clock

// Rides on the hero at the place the bot would (attached on the first frame of play),
// so the bot's commands come back at the point of the frame they were given.
class ReplayDriver final : public vel::Behaviour<ReplayDriver> {
  public:
    void Update() override {
        Session& s = S();
        if (s.replay && s.running) Feed(s.replay->late, s.replay->nextLate);
    }
};

class RunClock final : public vel::EngineSystem {
  public:
    void BeginFrame() override {
        Session& s = S();
        if (s.tapped) {
            // The first frame after the tap, wherever in a frame the tap came: the run's
            // clock starts here, before this frame's fixed steps.
            s.tapped = false;
            s.running = true;
            // The count below raises this to 1 in the same call if game time is moving, so the
            // first moving frame of a run is frame 1.
            s.frame = 0;
            vel::Time::RestartFixedSteps();
            // Read after the restart above, so that steps() begins at zero.
            s.tapSteps = vel::Time::fixedStepCount();
            if (TerrainController* track = TerrainController::current()) track->RestartSpeedRamp();
            // Cleared here and not at the run's end, because KeepRun still saves the path as the
            // ghost after the run is over.
            s.path.clear();
            RemoveGhost();
            // In the daily run the player's own best run of the day runs beside them.
            if (s.daily && !s.replay && !s.config.keepDir.empty()) {
                s.ghost = LoadGhost(s.config.keepDir / "bestdaily.ghost", s.rec.date);
                if (!s.ghost.empty()) s.ghostFigure = MakeGhostFigure();
            }
        }
        // Frames in which game time stands still (pause) are not frames of the run.
        if (s.running && vel::Time::deltaTime() > 0.0f) ++s.frame;
        if (!s.replay) return;
        Replay& r = *s.replay;
        if (s.running) {
            // Runs after the frame count has gone up, which fits NoteButton's numbering: a press
            // made during frame 41 is stored as 42 and repeated at the start of frame 42.
            while (r.nextButton < r.buttons.size() && r.buttons[r.nextButton].frame <= s.frame)
                PressButton(r.buttons[r.nextButton++]);
        }
        vel::GameObject* g = Modules::mainCharacter;
        // Checked every frame, so a hero object without a driver gets one as soon as play is on,
        // and one that has it does not get a second.
        if (s.running && g && vel::GameObject::IsAlive(g) &&
            Modules::statusGame == StatusGame::play && !g->GetComponent<ReplayDriver>()) {
            g->AddComponent<ReplayDriver>();
        }
    }
    void PhysicsStep(float /*dt*/) override {
        Session& s = S();
        if (!s.running) return;
        vel::GameObject* g = Modules::mainCharacter;
        TerrainController* track = TerrainController::current();
        if (!g || !vel::GameObject::IsAlive(g) || !track) return;
        const glm::vec3 p = g->transform().position();
        // One sample a step is what lets the index into the path serve as a step number. Steps
        // without a living hero or a track add none.
        s.path.push_back({p.x, p.y, track->distanceRun});
        MoveGhost();
    }
    void EndFrame() override {
        Session& s = S();
        if (!s.replay) return;
        Replay& r = *s.replay;
        if (!r.started) {
            // The replayed run starts with a tap between two frames, once the menu has
            // had a frame of its own.
            PageMainGame* page = PageMainGame::instance();
            // The counter only rises on frames where the page exists and the menu is showing,
            // because && stops earlier otherwise; the second such frame gives the tap.
            if (page && Modules::statusGame == StatusGame::menu && ++r.menuFrames > 1) {
                r.started = true;
                page->ClickPlayGame(true);
            }
            return;
        }
        if (!s.running) return;
        // Ends a replay at its recorded length even if the hero is still running; runEnded then
        // stays false.
        if (s.frame >= s.replay->file.endFrame) s.replay->done = true;
    }
};

// A single lasting object, since Install hands its address to the engine and Uninstall must remove
// that same address.
RunClock& Clock() {
    static RunClock clock;
    return clock;
}

// ============================================================ keeping runs

bool WriteAtomically(const std::filesystem::path& path, const std::string& text) {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // The new text goes to a neighbour file in the same folder and then takes the target's name,
    // so a write that fails midway leaves the old file whole.
    const std::filesystem::path tmp = path.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        // Pushes buffered bytes out first, so that a full disk shows up in the check below. The
        // inner block then closes the stream before the rename.
        out.flush();
        if (!out) {
            vel::log::Error(kArea, "cannot write {}", tmp.string());
            return false;
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        vel::log::Error(kArea, "cannot replace {}: {}", path.string(), ec.message());
        return false;
    }
    return true;
}

// A file that is missing and one that does not parse both come back as nothing, and the parse
// error is dropped. KeepRun treats either as no kept run and writes a new one.
std::optional<ReplayFile> ReadReplay(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    std::string error;
    return ReplayFile::Parse(ss.str(), error);
}

void KeepRun(const ReplayFile& run) {
    const auto& dir = S().config.keepDir;
    if (dir.empty()) return;
    const std::string text = run.Text();
    WriteAtomically(dir / "lastrun.replay", text);
    const auto best = ReadReplay(dir / "bestrun.replay");
    // Strictly greater: a run that only equals the best score leaves the older one in place.
    if (!best || !best->ended || run.score > best->score)
        WriteAtomically(dir / "bestrun.replay", text);
    if (run.mode == "daily") {
        const auto bestDaily = ReadReplay(dir / "bestdaily.replay");
        // Yesterday's best gives way to today's first daily run whatever its score; within a date
        // only a higher score replaces it.
        if (!bestDaily || bestDaily->date != run.date || run.score > bestDaily->score) {
            WriteAtomically(dir / "bestdaily.replay", text);
            // Written together with its replay, so both belong to the same run and date.
            SaveGhost(dir / "bestdaily.ghost", run.date, S().path);
        }
    }
}

}  // namespace

// ============================================================ configuration

const std::vector<std::string>& PlayValueNames() {
    // PlayValues copies these into a record and AfterLoad puts a replay's stored values back. A
    // saved value that affects play but is not listed here would be taken from the player's own
    // save during a replay.
    static const std::vector<std::string> names = {
        // what the player runs as, and with
        "codeHeroUse", "codeSkisUse", "totalKey", "totalSkis", "totalHeadStart",
        "totalScoreBooster", "levelUpgradePower", "levelUpgradeMagnet", "levelUpgradeRocket",
        "levelUpgradeXPoint", "levelUpgradeCable", "levelUpgradeSkis",
        // the guide, the first-run bonus and the day's mission and word
        "gameGuide", "bonusFirst", "dataMissionsUse", "dataChallengeUse", "indexItemMissions",
        "totalItemMissions", "runItemMissions", "indexBonusMissions", "totalBonusMissions",
        "listTextRequire", "listTextColect", "indexBonusChallenge", "totalBonusChallenge",
        // where the track starts
        "indexTypeTerrain", "indexRunTerrain", "pointRunTerrain", "pointHeroTerrain",
        "listCodeTerrain",
        // the relaxed pace caps the world's speed and lengthens the save-me offer
        "relaxedPace"};
    return names;
}

void RunSession::Configure(Config config) {
    S().config = std::move(config);
}

void RunSession::Install() {
    Session& s = S();
    if (s.installed) return;
    vel::Engine::Get().AddSystem(&Clock(), vel::FramePhase::session);
    s.installed = true;
    // Stamps each command with the current frame. Commands given between the tap and the next
    // BeginFrame are not recorded, since running is still false then.
    HeroCommands::onGiven = [](HeroCommand c, bool more, bool late) {
        Session& ss = S();
        if (!ss.running) return;
        ReplayEvent e;
        e.frame = ss.frame;
        e.command = static_cast<char>(c);
        e.more = more;
        e.late = late;
        ss.rec.events.push_back(e);
    };
}

void RunSession::Uninstall() {
    Session& s = S();
    if (!s.installed) return;
    vel::Engine::Get().RemoveSystem(&Clock());
    HeroCommands::onGiven = nullptr;
    HeroCommands::replayFinger = nullptr;
    // Drops the configuration, any replay and the daily choice as well, so Configure has to be
    // called again before a later Install.
    s = Session{};
}

// ============================================================ replaying

void RunSession::StartReplay(ReplayFile replay) {
    Session& s = S();
    Replay r;
    // Keeps late commands apart from the finger's because they are fed at another point of the
    // frame: from ReplayDriver's Update instead of the replayFinger hook.
    for (const ReplayEvent& e : replay.events) {
        if (!IsHeroCommand(e.command))
            r.buttons.push_back(e);
        else if (e.late)
            r.late.push_back(e);
        else
            r.finger.push_back(e);
    }
    // Moved only after the loop has read the events; from here on the mode must be read from
    // r.file.
    r.file = std::move(replay);
    s.daily = r.file.mode == "daily";
    s.replay = std::move(r);
    HeroCommands::replayFinger = [] {
        Session& ss = S();
        if (ss.replay && ss.running) Feed(ss.replay->finger, ss.replay->nextFinger);
    };
}

bool RunSession::replaying() {
    return S().replay.has_value();
}
bool RunSession::replayDone() {
    return S().replay && S().replay->done;
}
bool RunSession::replayRunEnded() {
    return S().replay && S().replay->runEnded;
}

// ============================================================ the daily run

void RunSession::SetDaily(bool on) {
    // Ignored during a replay, whose file decides the mode.
    if (!S().replay) S().daily = on;
}
bool RunSession::daily() {
    return S().daily;
}

std::string RunSession::TodayUtc() {
    const vel::DateTime d = vel::Device::UtcNow();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

uint64_t RunSession::DailySeed(const std::string& date) {
    // FNV-1a, 64 bits, of "velmora-daily-YYYY-MM-DD": every device computes the same.
    const std::string text = "velmora-daily-" + date;
    uint64_t h = 0xcbf29ce484222325ull;
    // Going through unsigned char keeps bytes above 127 from being sign-extended, and the
    // multiplication wraps at 64 bits by definition. Changing the prefix or the date format
    // changes every day's track.
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

// ============================================================ hooks

void RunSession::AfterLoad() {
    Session& s = S();
    if (!s.replay) return;
    Modules::SetFields(s.replay->file.values);
}

void RunSession::PrepareRun() {
    Session& s = S();
    if (s.running || s.tapped) {
        // A run left for the menu (home from pause) is no run to keep.
        vel::log::Info(kArea, "run left at frame {}; not kept", s.frame);
        s.running = false;
        s.tapped = false;
        RemoveGhost();
    }
    Modules::runInProgress = false;
    uint64_t seed = 0;
    if (s.replay) {
        seed = s.replay->file.seed;
    } else if (s.daily) {
        // Fixes the date along with the seed. OnTap carries it over, so a track laid before
        // midnight UTC and tapped after it is still recorded under the date it was seeded from.
        s.rec.date = TodayUtc();
        seed = DailySeed(s.rec.date);
    } else {
        seed = vel::Random::Next();
    }
    // A replay is left out because its track position came from the file's values in AfterLoad.
    if (s.daily && !s.replay) {
        // The day's track starts at its beginning, wherever the last run ended.
        Modules::indexTypeTerrain = 0;
        Modules::indexRunTerrain = 0;
        Modules::pointRunTerrain = 0.0f;
        Modules::pointHeroTerrain = 0.0f;
        Modules::listCodeTerrain.clear();
    }
    RunRandom::Seed(seed);
    // Taken after the daily reset above, so a daily record holds the cleared position.
    const vel::Json all = Modules::DumpFields();
    s.trackValues = vel::Json::object();
    for (const char* name : kTrackFields) s.trackValues[name] = all[name];
}

void RunSession::OnTap() {
    Session& s = S();
    if (s.running || s.tapped) return;
    // The run's clock, its fixed steps and its speed steps start with the next frame,
    // however long the menu was shown.
    s.tapped = true;
    Modules::runInProgress = true;

    // Must be read before the record is replaced on the next line, which would wipe the date
    // PrepareRun stored.
    const std::string date = s.daily ? (s.replay ? s.replay->file.date : s.rec.date) : "";
    s.rec = ReplayFile{};
    s.rec.game = CurrentGameIdentity().version;
    s.rec.content = CurrentGameIdentity().content;
    s.rec.seed = RunRandom::seed();
    s.rec.mode = s.daily ? "daily" : "normal";
    s.rec.date = date;
    // A frame of 0.0167 s gives 59.88 and is noted as 60; a zero time also falls back to 60. A
    // replay keeps the rate of its file.
    const float dt = vel::Time::unscaledDeltaTime();
    s.rec.fps =
        s.replay ? s.replay->file.fps : (dt > 0.0f ? static_cast<int>(std::lround(1.0 / dt)) : 60);
    s.rec.values = PlayValues();
    // Overrides the track fields PlayValues has just read with those from PrepareRun.
    for (auto it = s.trackValues.begin(); it != s.trackValues.end(); ++it)
        s.rec.values[it.key()] = it.value();
    vel::log::Info(kArea, "run {} starts, seed {}", s.rec.mode, s.rec.seed);
}

void RunSession::NoteButton(char command, const std::string& item) {
    Session& s = S();
    if (!s.running) return;
    ReplayEvent e;
    // A button acts at the start of the next frame of the run.
    e.frame = s.frame + 1;
    e.command = command;
    e.item = item;
    s.rec.events.push_back(std::move(e));
}

void RunSession::OnRunEnd() {
    Session& s = S();
    // A second call for the same run stops here, so a run is kept and reported once.
    if (!s.running) return;
    s.running = false;
    Modules::runInProgress = false;
    s.rec.ended = true;
    s.rec.endFrame = s.frame;
    s.rec.steps = steps();
    // Rounds to the nearest whole number, with halves going to the even one in the default
    // rounding mode: 2.5 becomes 2.
    s.rec.score = static_cast<long>(std::nearbyint(Modules::scorePlayer));
    vel::log::Info(kArea, "run over at frame {} ({} steps), score {}", s.rec.endFrame, s.rec.steps,
                   s.rec.score);
    RemoveGhost();
    if (s.replay) {
        s.replay->runEnded = true;
        s.replay->done = true;
    } else {
        KeepRun(s.rec);
    }
    // Unlike keepDir and the callback, this file is written for replays too.
    if (!s.config.recordPath.empty()) WriteAtomically(s.config.recordPath, s.rec.Text());
    if (onRunRecorded && !s.replay) onRunRecorded(s.rec);
    // The daily choice lasts for one finished run; a replay holds on to its own mode.
    s.daily = s.replay ? s.daily : false;
}

void RunSession::OnProcessEnd() {
    Session& s = S();
    if (!s.running || s.config.recordPath.empty()) return;
    // Closes a copy, so the live record stays open. The result goes to recordPath alone and does
    // not compete for best run.
    ReplayFile partial = s.rec;
    partial.ended = true;
    partial.endFrame = s.frame;
    partial.steps = steps();
    partial.score = static_cast<long>(std::nearbyint(Modules::scorePlayer));
    WriteAtomically(s.config.recordPath, partial.Text());
}

vel::Json RunSession::GhostDump() {
    Session& s = S();
    vel::GameObject* fig = s.ghostFigure;
    if (!fig || !vel::GameObject::IsAlive(fig)) return nullptr;
    const glm::vec3 p = fig->transform().position();
    // The position is in world space, while MoveGhost sets a local one. Shown turns false once the
    // player has outlasted the ghost's samples.
    return {{"shown", fig->activeSelf()}, {"steps", s.ghost.size()}, {"position", {p.x, p.y, p.z}}};
}

bool RunSession::running() {
    return S().running;
}
long RunSession::frame() {
    return S().frame;
}
long RunSession::steps() {
    return vel::Time::fixedStepCount() - S().tapSteps;
}
// Refers to the live record: it grows during a run and is replaced at the next tap, so copy it to
// keep it.
const ReplayFile& RunSession::current() {
    return S().rec;
}

std::string RunSession::bestRunFile() {
    const auto& dir = S().config.keepDir;
    if (dir.empty()) return {};
    std::error_code ec;
    const auto file = dir / "bestrun.replay";
    // The error code overload does not throw; a failed lookup gives an empty string, just like a
    // missing file.
    return std::filesystem::exists(file, ec) ? file.string() : std::string();
}

}  // namespace vel
