// TerrainController: the endless stream of track segments, scene switches, the world
// speed ramps, the distance score and the score-target markers.
//
// Sections: fields · hooks · run entry points · saved position · score targets.
#pragma once

#include "game/state/AssetTypes.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/Component.hpp"
#include "platform/io/JsonFwd.hpp"

#include <functional>
#include <string>
#include <vector>

namespace vel {

class GameObject;
class Texture;

class CreatePoolTerrains;

class TerrainController : public vel::Behaviour<TerrainController> {
  public:
    TerrainController();

    // ---- fields (scene data marked "editor") ----
    int indexScenesNow = 0;
    std::vector<int> listIndexScenesNormal;  // editor; from the track data when empty
    std::vector<int> listIndexScenesBonus;   // editor; from the track data when empty
    int maxShowTerrainFront = 4;             // editor
    int maxShowTerrainBack = 4;              // editor
    bool maxShowAuthored = false;            // else both come from the track data
    int originMaxShowFront = 4;
    int originMaxShowBack = 4;
    int runFront = 1;          // 1 forward, -1 reverse (first pass of a bonus scene)
    double distanceRun = 0.0;  // how far the track has carried the hero this run
    std::vector<vel::GameObject*> listShowTerrain;
    int runCodeTerrain = 0;
    float pointCodeTerrain = 0.0f;
    std::string listCodeTerrain;  // codes still to replay, joined by ";"
    float numEditSpeed = 0.75f;
    float pointBySpeed = 1.0f;
    float timeChangeSpeed = 3.0f;
    float stepSpeedMove = 0.001f;
    float destanShowMore = 15.0f;
    vel::GameObject* effectAvatar = nullptr;  // editor: score-target marker template
    vel::GameObject* containEffectAvatar = nullptr;
    CreatePoolTerrains* poolTerrains = nullptr;
    float oldSpeedGame = 1.0f;
    int oldIndexScenesNow = -1;
    float pointFirst = 0.0f;
    float distanEffect = 3.0f;
    float speedEffect = 0.25f;
    // Far in the past, so the first marker and download of a process always go ahead.
    float oldTimeEffect = -1000.0f;
    float oldTimeLoad = -1000.0f;
    // "HIGH SCORE" per language, in the order of the language table.
    std::vector<std::string> playHighScore{"HIGH SCORE"};

    // The score as shown: 7 digits at least ("0000012").
    std::string textScore = "0000000";
    // Told of every change of the score text (the HUD hooks in here).
    std::function<void(const std::string&)> onScoreText;
    // The hero's ground height (GetGroundNear of the hero); 0 while no hero is set.
    std::function<float()> getGroundNear;
    // Downloads a picture for the target panel and calls back with it (null on
    // failure); set by the online work. Without it the panel keeps its avatar.
    std::function<void(const std::string& url, std::function<void(std::shared_ptr<vel::Texture>)>)>
        fetchAvatar;

    // ---- hooks ----
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void RemapReferences(const vel::CloneMap& map) override;

    // ---- run entry points ----
    // Rebuilds the chain from the saved position and starts the speed ramp.
    void ResetTerrain();
    // The speed steps count from now (the tap that starts the run).
    void RestartSpeedRamp();
    // Rebuilds the chain in another normal scene; -1 draws one (or returns from a bonus).
    void SetNewScene(int indexScene);
    // Rebuilds the chain in a bonus scene, first running in reverse.
    void SetBonusScene();
    // Picks, places and arms the next segment.
    void AddNewTerrain(bool handleSafe);
    void UpdateSpeedMap();
    void UpdateSpeedBack();
    // Slides the shown track `distance` units away from the hero at once (a crash stops
    // the hero at a barrier's face, not inside it).
    void SlideBack(float distance);

    // ---- saved position ----
    [[nodiscard]] RunTerrainPoint GetPointRunTerrain();
    void GetListCodeTerrainNow();

    // ---- score targets ----
    void CreateEffectAvatar(SpritePtr newSprite, const std::string& newName);
    void LoadImage(const std::string& url);

    // "0000012" for 12; longer numbers whole. Rounds halves to even.
    [[nodiscard]] static std::string FormatScore(float score);
    // The controller of the running scene, or null.
    [[nodiscard]] static TerrainController* current();
    // Scene, next position, and the code and z of every segment on show.
    [[nodiscard]] vel::Json Dump() const;

  private:
    [[nodiscard]] const std::vector<std::string>* SceneCodes(int scene) const;
    [[nodiscard]] const std::vector<vel::GameObject*>* ScenePool(int scene) const;
    void ClearShown();
    void ScrollChain(float dz);
    void RefillFront(bool firstArmedAtOnce);
    // Puts on the sky, haze and fog of a scene (the one now feeding the stream).
    void ApplySceneLook(int scene) const;
    void ApplySceneLook() const { ApplySceneLook(indexScenesNow); }
    bool layingStart_ = false;  // ResetTerrain is laying the segments a run starts on
    void UpdateScoreText();
    void CheckScoreTarget();
    void ShowTargetDistance();
    [[nodiscard]] bool IsNormalScene(int scene) const;
    [[nodiscard]] int DrawNormalScene(int differentFrom) const;
};

// The "track" section of the headless dump; null when no track runs.
[[nodiscard]] vel::Json DumpTrack();

}  // namespace vel
