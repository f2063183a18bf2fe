// Track segment stream.
#include "game/track/TerrainController.hpp"

#include "game/state/RunRandom.hpp"
#include "game/track/CreatePoolTerrains.hpp"
#include "game/track/TerrainInformation.hpp"
#include "game/track/TrackData.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/io/Json.hpp"
#include "platform/io/Log.hpp"
#include "platform/render/RenderSettings.hpp"
#include "platform/render/Texture.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Sprite.hpp"
#include "platform/ui/Text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vel {
namespace {

// Keeps a moving chain of track segments under a hero who stays near z = 0: the segments scroll,
// and those that have passed are switched off and replaced at the other end. ResetTerrain,
// SetNewScene and SetBonusScene each empty the chain and refill it through AddNewTerrain; after
// that LateUpdate scrolls, recycles and scores every frame while the run is in play. runFront
// gives the direction, 1 forward and -1 for the reverse pass that opens a bonus scene, and both
// placing and scrolling read it. Start must have found the segment pool first, since without it
// nothing is placed. gCurrent gives free functions and late callbacks access to the live
// controller.
TerrainController* gCurrent = nullptr;

TerrainInformation* Info(vel::GameObject* g) {
    return g ? g->GetComponent<TerrainInformation>() : nullptr;
}
// A segment without TerrainInformation counts as 5 long, so the edge-to-edge spacing still has a
// number to work with.
float LengthOf(vel::GameObject* g) {
    const TerrainInformation* i = Info(g);
    return i ? i->lengthTerrain : 5.0f;
}
float ZOf(const vel::GameObject* g) {
    return g->transform().position().z;
}
void MoveZ(vel::GameObject* g, float dz) {
    glm::vec3 p = g->transform().position();
    p.z += dz;
    g->transform().setPosition(p);
}

// Empty pieces are kept: "A;;B" gives three, and an empty text gives one empty piece, so the
// result has a front element for the replay in AddNewTerrain to read.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t at = text.find(sep, start);
        out.push_back(text.substr(start, at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return out;
}

// Changes ASCII letters only; the bytes of multi-byte UTF-8 letters lie outside a to z and pass
// through untouched.
std::string Upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

// Round half to even, as the score display does.
long long RoundEven(double v) {
    return static_cast<long long>(std::nearbyint(v));
}

}  // namespace

// Invoke and CancelInvoke below find these methods by text, so the names here and in those calls
// must stay identical.
TerrainController::TerrainController() {
    RegisterCall("UpdateSpeedMap", &TerrainController::UpdateSpeedMap);
    RegisterCall("UpdateSpeedBack", &TerrainController::UpdateSpeedBack);
}

TerrainController* TerrainController::current() {
    return gCurrent;
}

void TerrainController::Awake() {
    gCurrent = this;
}

void TerrainController::Start() {
    poolTerrains =
        Modules::poolTerrains ? Modules::poolTerrains->GetComponent<CreatePoolTerrains>() : nullptr;
    if (!poolTerrains)
        vel::log::Error("Track", "no segment pool on Modules::poolTerrains; the track stays empty");
    // Scene lists already filled in on the component win over the track data, and maxShowAuthored
    // does the same for the two segment counts.
    if (poolTerrains && poolTerrains->content()) {
        const TrackData& data = *poolTerrains->content();
        if (listIndexScenesNormal.empty()) listIndexScenesNormal = data.listIndexScenesNormal;
        if (listIndexScenesBonus.empty()) listIndexScenesBonus = data.listIndexScenesBonus;
        if (!maxShowAuthored) {
            maxShowTerrainFront = data.maxShowTerrainFront;
            maxShowTerrainBack = data.maxShowTerrainBack;
        }
    }
    // Taken after the track data has been applied: a bonus scene raises both counts by one, and
    // these copies are what brings them back.
    originMaxShowFront = maxShowTerrainFront;
    originMaxShowBack = maxShowTerrainBack;
    // The menu shows the scene the last run stopped in.
    ApplySceneLook(IsNormalScene(Modules::indexTypeTerrain) ? Modules::indexTypeTerrain
                   : listIndexScenesNormal.empty()          ? 0
                                                            : listIndexScenesNormal.front());
    // Goes through gCurrent instead of capturing this, so a call with no live controller gets
    // index -1 and no codes rather than reaching a destroyed object.
    Modules::getPointRunTerrain = [] {
        return gCurrent ? gCurrent->GetPointRunTerrain() : RunTerrainPoint{0, -1, 0, 0, {}};
    };
}

void TerrainController::OnDestroy() {
    // If another controller has already taken over in its Awake, the old one must not clear the
    // new one's registration on its way out.
    if (gCurrent != this) return;
    gCurrent = nullptr;
    Modules::getPointRunTerrain = nullptr;
}

void TerrainController::RemapReferences(const vel::CloneMap& map) {
    effectAvatar = map.Map(effectAvatar);
    containEffectAvatar = map.Map(containEffectAvatar);
    for (auto& g : listShowTerrain) g = map.Map(g);
}

// ---- pools ----

const std::vector<std::string>* TerrainController::SceneCodes(int scene) const {
    // Null for a missing pool or a scene out of range. SceneCodes and ScenePool share the scene
    // index, and AddNewTerrain relies on entry i of one belonging to entry i of the other.
    if (!poolTerrains || scene < 0 ||
        scene >= static_cast<int>(poolTerrains->listSceneTerrain.size()))
        return nullptr;
    return &poolTerrains->listSceneTerrain[scene].listTerrain;
}

const std::vector<vel::GameObject*>* TerrainController::ScenePool(int scene) const {
    if (!poolTerrains || scene < 0 ||
        scene >= static_cast<int>(poolTerrains->listUseTerrain.size()))
        return nullptr;
    return &poolTerrains->listUseTerrain[scene].listTerrain;
}

bool TerrainController::IsNormalScene(int scene) const {
    return std::find(listIndexScenesNormal.begin(), listIndexScenesNormal.end(), scene) !=
           listIndexScenesNormal.end();
}

// Redraws until the scene differs: with scenes 0 and 2 and differentFrom 2, it repeats until 0
// comes up. Each redraw takes another number from the track's random stream, so the count of
// numbers used varies.
int TerrainController::DrawNormalScene(int differentFrom) const {
    if (listIndexScenesNormal.empty()) return differentFrom;
    const bool another = std::any_of(listIndexScenesNormal.begin(), listIndexScenesNormal.end(),
                                     [&](int s) { return s != differentFrom; });
    // With a single normal scene the draw could never end: stay on it.
    if (!another) return listIndexScenesNormal.front();
    int pick = differentFrom;
    while (pick == differentFrom) {
        pick = listIndexScenesNormal[RunRandom::Track().Range(
            0, static_cast<int>(listIndexScenesNormal.size()))];
    }
    return pick;
}

void TerrainController::ClearShown() {
    for (vel::GameObject* g : listShowTerrain) g->SetActive(false);
    listShowTerrain.clear();
}

// ---- per-frame step ----

void TerrainController::LateUpdate() {
    // Game-over drift: a fixed amount per frame, whatever the frame rate.
    if (Modules::statusGame == StatusGame::over && !Modules::runGameOverEffect) {
        if (listShowTerrain.empty()) {
            Modules::runGameOverEffect = true;  // nothing to slide back
        } else {
            // The starting z is noted once per game over; the flag in Modules keeps later frames
            // from moving the mark, which would stop the drift from ever reaching distanEffect.
            if (!Modules::getPointFirst) {
                Modules::getPointFirst = true;
                pointFirst = ZOf(listShowTerrain.front());
            }
            ScrollChain(speedEffect);
            if (ZOf(listShowTerrain.front()) > pointFirst + distanEffect)
                Modules::runGameOverEffect = true;
        }
    }
    const StatusGame st = Modules::statusGame;
    if (st != StatusGame::play && st != StatusGame::bonusEffect) return;
    if (Modules::panelBGEffectBonus && Modules::panelBGEffectBonus->activeInHierarchy() &&
        !Modules::runAffterDownBonus) {
        return;
    }
    if (listShowTerrain.empty()) return;

    // Distance covered this frame. The world moves against the running direction, so forward
    // running lowers z, while the reverse pass raises z and takes the same amount off distanceRun.
    const float d =
        numEditSpeed * Modules::speedGame * Modules::speedAddMoreUse * vel::Time::deltaTime();
    ScrollChain(-d * static_cast<float>(runFront));
    distanceRun += static_cast<double>(d) * runFront;

    // Recycle at most one segment per frame.
    bool recycle = false;
    // Positions are segment centres. Forward, the first segment goes once its far edge is
    // destanShowMore behind z = 0: with destanShowMore 10 and length 20, at z = -20. In reverse
    // the chain extends toward negative z, so a new segment is due when the last one's centre
    // comes up to -destanShowMore.
    if (runFront >= 1) {
        vel::GameObject* first = listShowTerrain.front();
        recycle = ZOf(first) <= -(destanShowMore + LengthOf(first) / 2.0f);
    } else {
        recycle = ZOf(listShowTerrain.back()) >= -destanShowMore;
    }
    // The old segment is switched off before the new one is chosen, because AddNewTerrain accepts
    // only inactive copies as substitutes. At the end of a bonus scene nothing is added, so the
    // chain shrinks by one each time and can run empty.
    if (recycle) {
        listShowTerrain.front()->SetActive(false);
        listShowTerrain.erase(listShowTerrain.begin());
        AddNewTerrain(true);
    }

    // The tutorial and the reverse pass of a bonus scene earn no points.
    if (Modules::gameGuide != "YES" && runFront >= 0) {
        Modules::scorePlayer += d * pointBySpeed * static_cast<float>(Modules::xPointPlayer);
        UpdateScoreText();
        if (Modules::panelHighScoreNow && Modules::panelHighScoreNow->activeInHierarchy())
            CheckScoreTarget();
    }
}

void TerrainController::ScrollChain(float dz) {
    // The first segment moves and the others are set edge to edge from it, so rounding
    // can never open a gap however long the run.
    MoveZ(listShowTerrain.front(), dz);
    for (size_t i = 1; i < listShowTerrain.size(); ++i) {
        vel::GameObject* prev = listShowTerrain[i - 1];
        vel::GameObject* g = listShowTerrain[i];
        // Half of each length, since positions are centres: lengths 20 and 30 stand 25 apart.
        const float step = (LengthOf(prev) + LengthOf(g)) / 2.0f;
        // In list order the next segment lies ahead when running forward and behind in reverse.
        // runFront must therefore change together with the order of the list, or the chain would
        // be laid out on the wrong side of its first segment.
        const float sign = runFront >= 1 ? 1.0f : -1.0f;
        g->transform().setPosition(glm::vec3(0.0f, 0.0f, ZOf(prev) + sign * step));
    }
}

// Moves the world opposite to LateUpdate's scrolling in either direction, leaving distanceRun and
// the score as they are.
void TerrainController::SlideBack(float distance) {
    if (listShowTerrain.empty() || distance <= 0.0f) return;
    ScrollChain(runFront >= 1 ? distance : -distance);
}

// At least seven digits, padded with zeros: 1234.5 rounds to the even 1234 and gives "0001234".
// Larger scores simply get wider, and the buffer holds any long long.
std::string TerrainController::FormatScore(float score) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%07lld", RoundEven(score));
    return buf;
}

void TerrainController::UpdateScoreText() {
    std::string t = FormatScore(Modules::scorePlayer);
    // The score changes nearly every frame but its text does not: 12.3 and 12.4 both read
    // "0000012", so the display and the callback are left alone.
    if (t == textScore) return;
    textScore = std::move(t);
    if (Modules::textScorePlay) Modules::textScorePlay->text = textScore;
    if (onScoreText) onScoreText(textScore);
}

// ---- choosing and placing ----

void TerrainController::AddNewTerrain(bool handleSafe) {
    const std::vector<std::string>* codes = SceneCodes(indexScenesNow);
    const std::vector<vel::GameObject*>* pool = ScenePool(indexScenesNow);
    if (!codes || !pool || pool->empty() || pool->size() != codes->size()) {
        vel::log::Error("Track", "scene {} has no built pool; no segment placed", indexScenesNow);
        return;
    }
    const int count = static_cast<int>(codes->size());

    if (runCodeTerrain >= count) {
        // A bonus scene is played once. Only a bonus scene: a normal scene entered while
        // the flag is still set must not end early.
        if (Modules::useBonus && !IsNormalScene(indexScenesNow)) return;
        runCodeTerrain = 0;  // a normal scene repeats from its start
    } else if (runCodeTerrain < 0) {
        // The reverse pass has laid position 0: turn the chain round and run forward.
        runCodeTerrain = static_cast<int>(listShowTerrain.size());
        std::reverse(listShowTerrain.begin(), listShowTerrain.end());
        CancelInvoke("UpdateSpeedBack");
        Modules::speedGame = oldSpeedGame;
        Modules::startBonusRoad = true;
        runFront = 1;
        // Index and direction are already set for forward running, so this call goes past the
        // turning branch and fills the place the caller asked for.
        AddNewTerrain(handleSafe);
        Modules::ShowMessageBonusRoad(0);
        return;
    }
    // The tutorial loops over the first maxShowTerrainFront positions only; GetPointRunTerrain
    // wraps its index by the same number.
    if (Modules::gameGuide == "YES" && runCodeTerrain >= maxShowTerrainFront) runCodeTerrain = 0;

    vel::GameObject* obj = (*pool)[runCodeTerrain];
    if (runFront >= 1 && obj) {
        const TerrainInformation* info = Info(obj);
        const std::vector<std::string> none;
        const std::vector<std::string>& alts = info ? info->listTerrainRan : none;
        int pick = -1;
        if (listCodeTerrain.empty()) {
            // Drawn even when the segment has no alternatives, so each forward placement outside a
            // replay uses this number. With percentRan 30, results 0 to 29 call for a substitute.
            const int r = RunRandom::Track().Range(0, 100);
            if (info && r < info->percentRan && !alts.empty()) {
                pick = RunRandom::Track().Range(0, static_cast<int>(alts.size()));
            }
        } else {
            // Replaying the saved chain: one code per forward placement, whatever happens.
            std::vector<std::string> pieces = Split(listCodeTerrain, ';');
            if (!alts.empty()) {
                auto it = std::find(alts.begin(), alts.end(), pieces.front());
                pick = it == alts.end() ? -1 : static_cast<int>(it - alts.begin());
            }
            pieces.erase(pieces.begin());
            listCodeTerrain.clear();
            for (size_t i = 0; i < pieces.size(); ++i)
                listCodeTerrain += (i ? ";" : "") + pieces[i];
        }
        // Substitutes are borrowed from other positions of the same pool. The segments due next
        // are left out, because they will be needed at their own places: at position 6 with 4
        // shown and 20 in all, the search covers 0 to 5, then 10 to 19. If no free copy turns up,
        // the position's own segment is used.
        if (pick >= 0) {
            const std::string& want = alts[pick];
            auto matches = [&](int i) {
                vel::GameObject* g = (*pool)[i];
                const TerrainInformation* gi = Info(g);
                return g && !g->activeSelf() && gi && gi->codeTerrain == want;
            };
            // Never a copy on show or one of the next positions to come.
            int found = -1;
            for (int i = 0; i < runCodeTerrain && found < 0; ++i) {
                if (matches(i)) found = i;
            }
            for (int i = runCodeTerrain + maxShowTerrainFront; i < count && found < 0; ++i) {
                if (matches(i)) found = i;
            }
            if (found >= 0) obj = (*pool)[found];
        }
    }
    if (!obj) {
        // A code without a template (the validator reports it at load): skip the position.
        vel::log::Error("Track", "scene {} position {}: empty pool entry skipped", indexScenesNow,
                        runCodeTerrain);
        // The index must still move on, or every later call would stop at the same empty entry.
        runCodeTerrain += runFront >= 1 ? 1 : -1;
        return;
    }

    // pointCodeTerrain matters only for an empty chain; otherwise the new segment touches the last
    // one. From z = 10 with lengths 20 and 30 it lands at 35 forward or at -15 in reverse.
    float z = pointCodeTerrain;
    if (!listShowTerrain.empty()) {
        vel::GameObject* last = listShowTerrain.back();
        z = ZOf(last) + static_cast<float>(runFront) * (LengthOf(last) + LengthOf(obj)) / 2.0f;
    }
    obj->transform().setPosition(glm::vec3(0.0f, 0.0f, z));
    obj->SetActive(true);
    if (TerrainInformation* info = Info(obj)) {
        // Set before Restart, so that the segment's restart already runs with the right value; it
        // is written on every placement because pooled segments keep their old one.
        info->clearOfBarriers = layingStart_;
        info->Restart(handleSafe);
    }
    listShowTerrain.push_back(obj);
    runCodeTerrain += runFront >= 1 ? 1 : -1;
}

// Looks are indexed by scene number. A scene out of range or without a look leaves the current
// render settings in force.
void TerrainController::ApplySceneLook(int scene) const {
    if (!poolTerrains || !poolTerrains->content()) return;
    const auto& looks = poolTerrains->content()->looks;
    if (scene < 0 || scene >= static_cast<int>(looks.size())) return;
    if (const auto& look = looks[scene]) vel::RenderSettings::Get().ApplyLook(*look);
}

// With firstArmedAtOnce only the first segment gets handleSafe false; the others, and all of them
// when it is false, get true.
void TerrainController::RefillFront(bool firstArmedAtOnce) {
    for (int i = 0; i < maxShowTerrainFront; ++i) AddNewTerrain(!(firstArmedAtOnce && i == 0));
}

// ---- scene switches ----

void TerrainController::SetNewScene(int indexScene) {
    if (Modules::panelFakeCity) Modules::panelFakeCity->SetActive(true);
    runFront = 1;
    maxShowTerrainFront = originMaxShowFront;
    maxShowTerrainBack = originMaxShowBack;
    ClearShown();
    const int prev = indexScenesNow;
    int target = indexScene;
    // After a bonus scene the run returns to the scene it left, whatever the caller asked for. The
    // memory is cleared so that the next switch follows indexScene again, where a negative value
    // means a random normal scene other than the present one.
    if (oldIndexScenesNow != -1) {
        target = oldIndexScenesNow;
        oldIndexScenesNow = -1;
    }
    if (target < 0) target = DrawNormalScene(prev);
    indexScenesNow = target;
    ApplySceneLook();
    pointCodeTerrain = 0.0f;
    listCodeTerrain.clear();
    RefillFront(false);
}

void TerrainController::SetBonusScene() {
    if (listIndexScenesBonus.empty()) {
        vel::log::Error("Track", "no bonus scene in the track data; staying in scene {}",
                        indexScenesNow);
        return;
    }
    if (Modules::panelFakeCity) Modules::panelFakeCity->SetActive(false);
    maxShowTerrainFront = originMaxShowFront + 1;
    maxShowTerrainBack = originMaxShowBack + 1;
    // Saved before the speed is zeroed; AddNewTerrain restores it when the reverse pass turns
    // round. Until the delayed UpdateSpeedBack starts, the new chain stands still.
    oldSpeedGame = Modules::speedGame;
    Modules::speedGame = 0.0f;
    // Must be set before the placements below, which lay the scene from its last position
    // backwards, from z = 0 toward negative z.
    runFront = -1;
    ClearShown();
    oldIndexScenesNow = indexScenesNow;
    indexScenesNow = listIndexScenesBonus[RunRandom::Track().Range(
        0, static_cast<int>(listIndexScenesBonus.size()))];
    const std::vector<std::string>* codes = SceneCodes(indexScenesNow);
    runCodeTerrain = codes ? static_cast<int>(codes->size()) - 1 : 0;
    ApplySceneLook();
    pointCodeTerrain = 0.0f;
    listCodeTerrain.clear();
    for (int i = 0; i < maxShowTerrainBack; ++i) AddNewTerrain(true);
    Invoke("UpdateSpeedBack", Modules::timeShowChest);
}

// ---- speed ramps ----

void TerrainController::UpdateSpeedMap() {
    if (Modules::statusGame == StatusGame::play) {
        // The test comes before the step, so speed may exceed the maximum by part of a step for
        // one interval: at a maximum of 30 and a step of 0.5, 29.8 becomes 30.3 and the next call
        // sets 30. Returning without a new Invoke ends the ramp until RestartSpeedRamp or
        // ResetTerrain starts it again.
        if (Modules::speedGame > Modules::maxSpeedGame) {
            Modules::speedGame = Modules::maxSpeedGame;
            return;  // clamped: no further step this run
        }
        // At the relaxed pace the world keeps the speed the run began with.
        if (!Modules::runRelaxed || Modules::speedGame + stepSpeedMove <= Modules::speedRelaxed)
            Modules::speedGame += stepSpeedMove;
    }
    // Outside play no step is taken but the timer keeps going, so the ramp resumes by itself.
    Invoke("UpdateSpeedMap", timeChangeSpeed);
}

// Speeds up the reverse pass by 0.75 every quarter second. From 0 it takes 14 calls, the last
// reaching 10.5, unless AddNewTerrain turns the chain first and cancels the rest.
void TerrainController::UpdateSpeedBack() {
    Modules::speedGame += 0.75f;
    if (Modules::speedGame >= 10.0f) return;
    Invoke("UpdateSpeedBack", 0.25f);
}

// ---- starting a run ----

void TerrainController::RestartSpeedRamp() {
    // Cancelled first, or two chains of calls would run side by side and the speed would climb
    // twice as fast.
    CancelInvoke("UpdateSpeedMap");
    Invoke("UpdateSpeedMap", timeChangeSpeed);
}

void TerrainController::ResetTerrain() {
    distanceRun = 0.0;
    CancelInvoke("UpdateSpeedBack");
    CancelInvoke("UpdateSpeedMap");
    // A run abandoned in a bonus scene must not send the next scene switch back to that run's old
    // scene.
    oldIndexScenesNow = -1;
    if (Modules::panelFakeCity) Modules::panelFakeCity->SetActive(true);
    maxShowTerrainFront = originMaxShowFront;
    maxShowTerrainBack = originMaxShowBack;

    indexScenesNow = Modules::indexTypeTerrain;
    runCodeTerrain = Modules::indexRunTerrain;
    pointCodeTerrain = Modules::pointRunTerrain;
    listCodeTerrain = Modules::listCodeTerrain;
    runFront = 1;
    // A saved position from other track content (or a damaged save) starts the first
    // normal scene from its beginning instead of an empty track.
    const std::vector<std::string>* codes = SceneCodes(indexScenesNow);
    if (!IsNormalScene(indexScenesNow) || !codes) {
        vel::log::Warn("Track", "saved scene {} is not a normal scene; starting at the first one",
                       indexScenesNow);
        indexScenesNow = listIndexScenesNormal.empty() ? 0 : listIndexScenesNormal.front();
        runCodeTerrain = 0;
        pointCodeTerrain = 0.0f;
        listCodeTerrain.clear();
    } else if (runCodeTerrain < 0) {
        runCodeTerrain = 0;
    }
    ApplySceneLook();
    // The chain has to be empty before the refill: only then does the first segment take the saved
    // z, and the old segments become free to serve as substitutes.
    ClearShown();
    // The replay brings back the pieces that were on show when the last run ended, the
    // obstacle that ended it included: the run starts on them with no barrier standing.
    layingStart_ = true;
    RefillFront(true);
    layingStart_ = false;
    Invoke("UpdateSpeedMap", timeChangeSpeed);
}

// ---- saved position ----

void TerrainController::GetListCodeTerrainNow() {
    listCodeTerrain.clear();
    for (size_t i = 0; i < listShowTerrain.size(); ++i) {
        const TerrainInformation* info = Info(listShowTerrain[i]);
        listCodeTerrain += (i ? ";" : "") + (info ? info->codeTerrain : std::string());
    }
}

// Works out where a later run can begin: scene, position, z, ground height and the codes on show.
// The start has to be a segment with supportMenu, except when fewer than two are on show. A scene
// that is not normal yields all zeros and no codes.
RunTerrainPoint TerrainController::GetPointRunTerrain() {
    if (!IsNormalScene(indexScenesNow)) return RunTerrainPoint{0, 0, 0, 0, {}};
    const float x = static_cast<float>(indexScenesNow);
    // The index of the first segment on show: with 5 shown and 7 next, it is 2. Below zero the
    // scene has wrapped: 2 next in a pool of 20 gives -3, hence 17.
    int idx = runCodeTerrain - maxShowTerrainFront;
    const float g = getGroundNear ? getGroundNear() : 0.0f;
    listCodeTerrain.clear();
    if (idx < 0) {
        const std::vector<vel::GameObject*>* pool = ScenePool(indexScenesNow);
        idx += Modules::gameGuide == "YES" ? maxShowTerrainFront
                                           : (pool ? static_cast<int>(pool->size()) : 0);
    }
    if (listShowTerrain.size() < 2) {
        float z = 0.0f;
        if (!listShowTerrain.empty()) {
            z = ZOf(listShowTerrain.front());
            GetListCodeTerrainNow();
        }
        return RunTerrainPoint{x, static_cast<float>(idx), z, g, listCodeTerrain};
    }
    vel::GameObject* a = listShowTerrain[0];
    vel::GameObject* b = listShowTerrain[1];
    const bool aMenu = Info(a) && Info(a)->supportMenu;
    const bool bMenu = Info(b) && Info(b)->supportMenu;
    // True while the near edge of the second segment is still at least destanShowMore ahead of z =
    // 0.
    const bool bFar = ZOf(b) >= destanShowMore + LengthOf(b) / 2.0f;
    if (aMenu && (!bMenu || bFar)) {
        GetListCodeTerrainNow();
        return RunTerrainPoint{x, static_cast<float>(idx), ZOf(a), g, listCodeTerrain};
    }
    // The second segment is already close, so the first is kept as the start but at z 0 and ground
    // height 0, instead of where it has scrolled to.
    if (aMenu) {
        GetListCodeTerrainNow();
        return RunTerrainPoint{x, static_cast<float>(idx), 0.0f, 0.0f, listCodeTerrain};
    }
    const std::vector<vel::GameObject*>* pool = ScenePool(indexScenesNow);
    // The first segment cannot carry the menu: go back to the nearest earlier position that can.
    // The codes on show do not belong to that place, so none are returned. If there is none, the
    // index is -1, which ResetTerrain turns into 0 when it finds it as the saved position.
    for (int i = std::min(idx - 1, pool ? static_cast<int>(pool->size()) - 1 : -1); i >= 0; --i) {
        const TerrainInformation* info = Info((*pool)[i]);
        if (info && info->supportMenu)
            return RunTerrainPoint{x, static_cast<float>(i), 0.0f, 0.0f, {}};
    }
    return RunTerrainPoint{x, -1.0f, 0.0f, 0.0f, {}};
}

// ---- score targets ----

void TerrainController::ShowTargetDistance() {
    if (Modules::textHighScore) {
        Modules::textHighScore->text =
            std::to_string(RoundEven(Modules::totalScoreNow - Modules::scorePlayer));
    }
}

// Rival lists are used from the back, the last entry being the current target. With scores 900,
// 500, 200, passing 200 makes 500 the target and drops the 200. LateUpdate calls this only while
// the panel exists and is active, so the panel is not tested here.
void TerrainController::CheckScoreTarget() {
    vel::GameObject* panel = Modules::panelHighScoreNow;
    vel::GameObject* avatarObj = panel->FindChild("Avatar");
    vel::GameObject* nameObj = panel->FindChild("TextHighScore");
    vel::Image* avatar = avatarObj ? avatarObj->GetComponent<vel::Image>() : nullptr;
    vel::Text* name = nameObj ? nameObj->GetComponent<vel::Text>() : nullptr;
    auto& scores = Modules::fbHighScore;
    if (Modules::scorePlayer < Modules::totalScoreNow) {
        ShowTargetDistance();
        return;
    }
    if (scores.empty()) {
        // The player's own best was the target.
        const int lang = Modules::indexLanguage;
        const std::string text =
            lang >= 0 && lang < static_cast<int>(playHighScore.size())
                ? playHighScore[lang]
                : (playHighScore.empty() ? std::string() : playHighScore.front());
        CreateEffectAvatar(avatar ? avatar->sprite : nullptr, text);
        panel->SetActive(false);
        return;
    }
    // Must come before the panel is changed below: the effect shows the picture and name of the
    // rival just passed.
    CreateEffectAvatar(avatar ? avatar->sprite : nullptr, name ? name->text : std::string());
    auto& avatars = Modules::fbAvatarEnemy;
    auto& names = Modules::fbNameEnemy;
    const size_t n = scores.size();
    if (n < 2) {
        // That was the last rival; hiding the panel also stops LateUpdate from checking further
        // targets.
        panel->SetActive(false);
    } else {
        // The placeholder stays up until the download arrives, or for good if there is no address
        // or the download fails.
        if (avatar) avatar->sprite = Modules::iconAvatarNull;
        if (avatars.size() >= 2) LoadImage(avatars[avatars.size() - 2]);
        if (name && names.size() >= 2) name->text = Upper(names[names.size() - 2]);
        Modules::totalScoreNow = scores[n - 2];
    }
    // One target per frame at most: the next one is checked on a later frame.
    scores.pop_back();
    if (!avatars.empty()) avatars.pop_back();
    if (!names.empty()) names.pop_back();
}

// At most one effect in 0.2 seconds; calls in between are dropped, not queued. Each copy is
// destroyed after one second.
void TerrainController::CreateEffectAvatar(SpritePtr newSprite, const std::string& newName) {
    const float now = vel::Time::time();
    if (now - oldTimeEffect < 0.2f) return;
    oldTimeEffect = now;
    if (!effectAvatar) return;
    vel::GameObject* e =
        vel::Instantiate(*effectAvatar, glm::vec3(0.0f), glm::quat(1, 0, 0, 0),
                         containEffectAvatar ? &containEffectAvatar->transform() : nullptr);
    e->SetActive(true);
    if (vel::GameObject* a = e->FindChild("Avatar")) {
        if (auto* img = a->GetComponent<vel::Image>()) img->sprite = std::move(newSprite);
    }
    if (vel::GameObject* t = e->FindChild("TextHighScore")) {
        if (auto* text = t->GetComponent<vel::Text>()) text->text = newName;
    }
    vel::Destroy(e, 1.0f);
}

void TerrainController::LoadImage(const std::string& url) {
    const float now = vel::Time::time();
    if (now - oldTimeLoad < 0.2f) return;
    oldTimeLoad = now;
    if (url.empty() || url == "Null") return;
    if (!fetchAvatar) {
        vel::log::Debug("Track", "no picture download set up; target avatar left as it is");
        return;
    }
    TerrainController* self = this;
    fetchAvatar(url, [self](std::shared_ptr<vel::Texture> picture) {
        // The picture may arrive after the scene has gone. The captured pointer is only compared,
        // and the panel and its image are looked up afresh, so nothing from the time of the
        // request is dereferenced.
        if (gCurrent != self || !picture || !Modules::panelHighScoreNow) return;
        vel::GameObject* a = Modules::panelHighScoreNow->FindChild("Avatar");
        vel::Image* img = a ? a->GetComponent<vel::Image>() : nullptr;
        if (!img) return;
        auto sprite = std::make_shared<vel::Sprite>();
        sprite->texture = picture;
        // Cuts out at most 128 by 128 pixels without scaling: a 200 by 100 picture gives a rect of
        // 128 by 100.
        sprite->rect = glm::vec4(0.0f, 0.0f, static_cast<float>(std::min(picture->width(), 128)),
                                 static_cast<float>(std::min(picture->height(), 128)));
        sprite->pivot = glm::vec2(0.0f);
        img->sprite = sprite;
    });
}

// ---- dump ----

vel::Json TerrainController::Dump() const {
    vel::Json j;
    j["scene"] = indexScenesNow;
    j["runCodeTerrain"] = runCodeTerrain;
    j["runFront"] = runFront;
    vel::Json shown = vel::Json::array();
    for (vel::GameObject* g : listShowTerrain) {
        const TerrainInformation* info = Info(g);
        shown.push_back({{"code", info ? info->codeTerrain : std::string()}, {"z", ZOf(g)}});
    }
    j["shown"] = std::move(shown);
    return j;
}

// Without a live controller the section is a null value rather than an empty track.
vel::Json DumpTrack() {
    TerrainController* t = TerrainController::current();
    return t ? t->Dump() : vel::Json();
}

}  // namespace vel
