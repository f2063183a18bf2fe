// The segment stream driven through the real frame loop.
#include "TrackFixture.hpp"

#include "game/state/RunRandom.hpp"
#include "platform/core/Random.hpp"
#include "platform/core/Time.hpp"

#include <cmath>

namespace vel::test {
namespace {

const std::filesystem::path kRealTrack =
    std::filesystem::path(VELMORA_SOURCE_DIR) / "data" / "track" / "scenes.json";

// Ten short plain segments per scene; scene 2 is a bonus scene.
class StreamTest : public TrackTest {
  protected:
    TerrainController* Mini(int percentS1 = 0, std::vector<std::string> scene0 = {}) {
        if (scene0.empty()) scene0 = {"S0", "S1", "S2", "S3", "S4", "S5", "S1v", "S6", "S7", "S8"};
        const auto file = WriteTrack({{"S0"},
                                      {"S1", 10.0f, {"S1v"}, percentS1},
                                      {"S1v", 10.0f},
                                      {"S2", 20.0f},
                                      {"S3"},
                                      {"S4"},
                                      {"S5", 10.0f, {}, 0, false},
                                      {"S6"},
                                      {"S7"},
                                      {"S8"},
                                      {"B0"},
                                      {"B1"}},
                                     {scene0,
                                      {"S8", "S7", "S6", "S4", "S3", "S2", "S0"},
                                      {"B0", "B1", "B0", "B1", "B0", "B1", "B0", "B1"}},
                                     {0, 1}, {2});
        return BuildTrack(TrackData::Load(file));
    }
};

TEST_F(StreamTest, PoolIsBuiltOneCopyPerPhysicsStep) {
    const auto file = WriteTrack({{"S0"}, {"S1"}},
                                 {{"S0", "S1", "S0", "S1", "S0"}, {"S1", "S0", "S1", "S0", "S1"}});
    auto* pool = vel::GameObject::Create("PoolTerrains");
    auto* b = pool->AddComponent<CreatePoolTerrains>();
    b->SetContent(TrackData::Load(file));
    EXPECT_FLOAT_EQ(b->GetPercent(), 0.0f);
    b->CallStart();
    Frames(3, 0.02);
    EXPECT_EQ(b->runTime, 3);
    EXPECT_FLOAT_EQ(b->GetPercent(), 0.3f);
    Frames(7, 0.02);
    EXPECT_FLOAT_EQ(b->GetPercent(), 1.0f);
    b->CallStart();  // a second start builds nothing twice
    Frames(3, 0.02);
    ASSERT_EQ(b->listUseTerrain.size(), 2u);
    EXPECT_EQ(b->runTime, 10);
    for (auto& scene : b->listUseTerrain) {
        ASSERT_EQ(scene.listTerrain.size(), 5u);
        for (auto* g : scene.listTerrain) {
            EXPECT_FALSE(g->activeSelf());
            EXPECT_EQ(g->parent(), pool);
        }
    }
    EXPECT_EQ(b->listUseTerrain[1].listTerrain[0]->GetComponent<TerrainInformation>()->codeTerrain,
              "S1");
}

TEST_F(StreamTest, RealTrackScrollsAndRecyclesWithoutGaps) {
    TerrainController* t = BuildTrack(TrackData::Load(kRealTrack));
    Modules::statusGame = StatusGame::play;
    Modules::speedGame = 1.5f;
    t->ResetTerrain();
    ASSERT_EQ(t->listShowTerrain.size(), 4u);
    ExpectNoGaps(*t);
    const int startRun = t->runCodeTerrain;
    const float d = 0.75f * 1.5f / 60.0f;
    float firstZ = t->listShowTerrain.front()->transform().position().z;
    vel::GameObject* first = t->listShowTerrain.front();
    int recycled = 0;
    for (int frame = 0; frame < 3600; ++frame) {  // one minute of play
        Frames(1);
        if (t->listShowTerrain.front() != first) {
            ++recycled;
            EXPECT_FALSE(first->activeSelf());
            first = t->listShowTerrain.front();
        } else {
            ASSERT_NEAR(first->transform().position().z, firstZ - d, 1e-3) << "frame " << frame;
        }
        firstZ = first->transform().position().z;
        ASSERT_EQ(t->listShowTerrain.size(), 4u);
        ExpectNoGaps(*t);
        for (auto* g : t->listShowTerrain) ASSERT_TRUE(g->activeSelf());
    }
    // 3600 frames at 1.125 units/s: about 67 units, a little over two 30-unit segments.
    EXPECT_EQ(recycled, t->runCodeTerrain - startRun);
    EXPECT_GE(recycled, 2);
    // The whole segment is 15 units behind the hero before it goes.
    const auto* info = t->listShowTerrain.front()->GetComponent<TerrainInformation>();
    EXPECT_GT(t->listShowTerrain.front()->transform().position().z,
              -(15.0f + info->lengthTerrain / 2.0f));
    EXPECT_NEAR(Modules::scorePlayer, 3600 * d, 0.05);
}

TEST_F(StreamTest, VariantsFollowThePercentDraws) {
    struct Case {
        int percent;
        int s1vCopies;  // S1v positions beyond the window
        const char* expected;
    };
    // 100: always the alternative when a free copy exists; 0: never; a copy only inside
    // the next positions (or on show) does not count.
    const Case cases[] = {{100, 1, "S1v"}, {0, 1, "S1"}, {100, 0, "S1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        TearDown();
        SetUp();
        std::vector<std::string> scene0 = {"S0", "S1", "S2", "S1v", "S3", "S4", "S5", "S6"};
        if (c.s1vCopies) scene0.push_back("S1v");
        TerrainController* t = Mini(c.percent, scene0);
        for (int run = 0; run < 5; ++run) {
            t->ResetTerrain();
            EXPECT_EQ(ShownCodes(*t)[1], c.expected);
            ExpectNoGaps(*t);
        }
    }
}

// The stream draws from the run's own generator: the same run seed lays the same track
// whatever else draws from the shared generator in between (an effect, a mystery box).
TEST_F(StreamTest, VariantChoiceRepeatsWithTheSameSeed) {
    auto codes = [&](uint64_t seed, int otherDraws) {
        TearDown();
        SetUp();
        TerrainController* t = Mini(50);
        RunRandom::Seed(seed);
        std::string all;
        for (int run = 0; run < 20; ++run) {
            for (int i = 0; i < otherDraws; ++i) (void)vel::Random::Next();
            t->ResetTerrain();
            all += ShownCodes(*t)[1] + ",";
        }
        return all;
    };
    const std::string a = codes(5, 0);
    EXPECT_EQ(a, codes(5, 0));
    EXPECT_EQ(a, codes(5, 7));
    EXPECT_NE(a, codes(6, 0));
    EXPECT_NE(a.find("S1v"), std::string::npos);  // at 50 % both turn up in 20 runs
    EXPECT_NE(a.find("S1,"), std::string::npos);
}

TEST_F(StreamTest, ReplayListRecreatesVariantsAndKeepsItsTail) {
    TerrainController* t = Mini(0);
    // The alternative is replayed even though its chance is 0; an unknown piece is
    // consumed and gives the default; the tail stays for later placements.
    Modules::indexTypeTerrain = 0;
    Modules::indexRunTerrain = 0;
    Modules::listCodeTerrain = "S0;S1v;S2;XX;S4;S1v";
    t->ResetTerrain();
    EXPECT_EQ(ShownCodes(*t), (std::vector<std::string>{"S0", "S1v", "S2", "S3"}));
    EXPECT_EQ(t->listCodeTerrain, "S4;S1v");
    // An empty list draws afresh from the first placement on.
    Modules::listCodeTerrain.clear();
    t->ResetTerrain();
    EXPECT_EQ(ShownCodes(*t)[1], "S1");
}

TEST_F(StreamTest, NormalSceneWrapsAndSceneSwitchKeepsThePosition) {
    TerrainController* t = Mini(0);
    Modules::statusGame = StatusGame::play;
    Modules::indexRunTerrain = 8;
    t->ResetTerrain();
    EXPECT_EQ(ShownCodes(*t), (std::vector<std::string>{"S7", "S8", "S0", "S1"}));
    EXPECT_EQ(t->runCodeTerrain, 2);
    vel::Random::Seed(3);
    t->SetNewScene(-1);
    EXPECT_EQ(t->indexScenesNow, 1);  // drawn until it differs from scene 0
    EXPECT_EQ(ShownCodes(*t), (std::vector<std::string>{"S6", "S4", "S3", "S2"}));
    EXPECT_FLOAT_EQ(t->listShowTerrain.front()->transform().position().z, 0.0f);
    ExpectNoGaps(*t);
}

TEST_F(StreamTest, BonusSceneRunsBackThenTurnsAround) {
    TerrainController* t = Mini(0);
    Modules::statusGame = StatusGame::play;
    t->ResetTerrain();
    t->CancelInvoke("UpdateSpeedMap");
    Modules::speedGame = 0.9f;
    Modules::scorePlayer = 0.0f;
    t->SetBonusScene();
    EXPECT_EQ(t->indexScenesNow, 2);
    EXPECT_EQ(t->runFront, -1);
    EXPECT_EQ(Modules::speedGame, 0.0f);
    ASSERT_EQ(t->listShowTerrain.size(), 5u);  // one more than a normal scene
    EXPECT_FLOAT_EQ(t->listShowTerrain.front()->transform().position().z, 0.0f);
    EXPECT_LT(t->listShowTerrain.back()->transform().position().z, 0.0f);
    ExpectNoGaps(*t);
    // The world stands still for timeShowChest, then the bonus ramp climbs to 10.5.
    Frames(80);
    EXPECT_EQ(Modules::speedGame, 0.0f);
    float peak = 0.0f;
    bool turned = false;
    for (int i = 0; i < 2000 && !turned; ++i) {
        Frames(1);
        peak = std::max(peak, Modules::speedGame);
        turned = t->runFront == 1;
        if (!turned) {
            ASSERT_EQ(Modules::scorePlayer, 0.0f) << "no score in the reverse pass";
            ExpectNoGaps(*t);
        }
    }
    ASSERT_TRUE(turned);
    EXPECT_FLOAT_EQ(peak, 10.5f);
    EXPECT_FLOAT_EQ(Modules::speedGame, 0.9f);  // the saved speed is back
    EXPECT_TRUE(Modules::startBonusRoad);
    EXPECT_FALSE(t->IsInvoking("UpdateSpeedBack"));
    EXPECT_EQ(t->listShowTerrain.size(), 5u);
    ExpectNoGaps(*t);
    // Forward now, scoring; at the scene's end with useBonus nothing more is laid.
    Modules::useBonus = true;
    Modules::statusGame = StatusGame::bonusEffect;
    Modules::speedGame = 5.0f;
    Frames(1200);
    EXPECT_GT(Modules::scorePlayer, 0.0f);
    EXPECT_LT(t->listShowTerrain.size(), 5u);
    // Leaving goes back to the scene the bonus was entered from.
    t->SetNewScene(-1);
    EXPECT_EQ(t->indexScenesNow, 0);
    EXPECT_EQ(t->oldIndexScenesNow, -1);
    EXPECT_EQ(t->listShowTerrain.size(), 4u);
}

TEST_F(StreamTest, NormalRampStepsThenClampsForTheRun) {
    TerrainController* t = Mini(0);
    t->timeChangeSpeed = 0.1f;
    t->stepSpeedMove = 0.25f;
    Modules::statusGame = StatusGame::play;
    Modules::speedGame = 0.78f;
    t->ResetTerrain();
    // 0.78 -> 1.03 -> 1.28 -> 1.53 (over 1.5, kept one period) -> clamped to 1.5.
    Frames(60);
    EXPECT_FLOAT_EQ(Modules::speedGame, 1.5f);
    EXPECT_FALSE(t->IsInvoking("UpdateSpeedMap"));
    // A bonus scene in between does not restart it.
    t->SetBonusScene();
    Frames(400);
    EXPECT_FALSE(t->IsInvoking("UpdateSpeedMap"));
    // Outside play the ramp waits without stepping.
    Modules::speedGame = 0.78f;
    Modules::statusGame = StatusGame::pause;
    t->ResetTerrain();
    Frames(60);
    EXPECT_FLOAT_EQ(Modules::speedGame, 0.78f);
    EXPECT_TRUE(t->IsInvoking("UpdateSpeedMap"));
}

TEST_F(StreamTest, ScoreIsDistanceTimesRateAndShowsSevenDigits) {
    TerrainController* t = Mini(0);
    t->pointBySpeed = 2.0f;
    Modules::statusGame = StatusGame::play;
    Modules::speedGame = 1.2f;
    Modules::xPointPlayer = 3;
    t->ResetTerrain();
    t->CancelInvoke();
    Frames(120);
    const double distance = 120 * 0.75 * 1.2 / 60.0;
    EXPECT_NEAR(Modules::scorePlayer, distance * 2.0 * 3, 1e-3);
    EXPECT_EQ(t->textScore, TerrainController::FormatScore(Modules::scorePlayer));
    // The tutorial scores nothing.
    Modules::gameGuide = "YES";
    const float before = Modules::scorePlayer;
    Frames(30);
    EXPECT_EQ(Modules::scorePlayer, before);

    const std::pair<float, const char*> shown[] = {{12.0f, "0000012"},
                                                   {1234567.0f, "1234567"},
                                                   {12345678.0f, "12345678"},
                                                   {2.5f, "0000002"},
                                                   {3.5f, "0000004"}};
    for (auto& [score, text] : shown)
        EXPECT_EQ(TerrainController::FormatScore(score), text) << score;
}

TEST_F(StreamTest, GameOverDriftSlidesBackAFixedAmountPerFrame) {
    TerrainController* t = Mini(0);
    t->ResetTerrain();
    Modules::statusGame = StatusGame::over;
    const float z0 = t->listShowTerrain.front()->transform().position().z;
    Frames(1, 1.0 / 30.0);
    EXPECT_NEAR(t->listShowTerrain.front()->transform().position().z, z0 + 0.25f, 1e-4);
    int frames = 1;
    while (!Modules::runGameOverEffect && frames < 100) {
        Frames(1, 1.0 / 120.0);
        ++frames;
    }
    EXPECT_EQ(frames, 13);  // 3 units at 0.25 a frame, passed on the 13th
    ExpectNoGaps(*t);
}

TEST_F(StreamTest, SavedPositionIsRestoredAtTheNextRun) {
    TerrainController* t = Mini(100);
    Modules::statusGame = StatusGame::play;
    Modules::speedGame = 1.0f;
    t->ResetTerrain();
    t->CancelInvoke();
    Frames(3000);  // a few recycles
    ASSERT_GT(t->runCodeTerrain, 5);
    const std::vector<std::string> before = ShownCodes(*t);
    t->getGroundNear = [] { return 0.0f; };
    Modules::UpdateIndexRunTerrain();
    EXPECT_GE(Modules::indexRunTerrain, 0);
    EXPECT_FALSE(Modules::listCodeTerrain.empty());
    // The next run (new scene load: a new controller on the same pool).
    vel::Destroy(&t->gameObject());
    Frames(1);
    EXPECT_FALSE(Modules::getPointRunTerrain);
    auto* t2 = vel::GameObject::Create("Main Camera")->AddComponent<TerrainController>();
    Frames(1);
    Modules::statusGame = StatusGame::menu;
    t2->ResetTerrain();
    EXPECT_EQ(ShownCodes(*t2), before) << "the codes on show are replayed";
    EXPECT_NEAR(t2->listShowTerrain.front()->transform().position().z, Modules::pointRunTerrain,
                1e-4);

    // While a bonus scene runs the save is scene 0, position 0, z 0, ground 0.
    t2->SetBonusScene();
    const RunTerrainPoint p = Modules::getPointRunTerrain();
    EXPECT_EQ(p.indexType, 0.0f);
    EXPECT_EQ(p.indexRun, 0.0f);
    EXPECT_EQ(p.pointRun, 0.0f);
    EXPECT_EQ(p.pointHero, 0.0f);
}

TEST_F(StreamTest, SegmentNotForTheMenuIsSkippedBackToOneThatIs) {
    TerrainController* t = Mini(0);
    Modules::indexRunTerrain = 5;  // S5 (not for the menu) comes first
    t->ResetTerrain();
    ASSERT_EQ(ShownCodes(*t)[0], "S5");
    const RunTerrainPoint p = t->GetPointRunTerrain();
    EXPECT_EQ(p.indexRun, 4.0f);  // S4, the nearest earlier one that is
    EXPECT_EQ(p.pointRun, 0.0f);
    EXPECT_TRUE(p.listCodeTerrain.empty());
}

}  // namespace
}  // namespace vel::test
