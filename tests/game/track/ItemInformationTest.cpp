// Pickups: reveal 50 units ahead, the flight rules, hiding behind the hero, the magnet
// and the shoe pull, the airborne coin lines and the counting number.
#include "TrackFixture.hpp"

#include "game/track/EffectUpScore.hpp"
#include "game/track/HighItemsController.hpp"
#include "game/track/ItemInformation.hpp"
#include "game/track/MagnetController.hpp"
#include "game/track/MoveToMagnet.hpp"
#include "platform/core/SceneData.hpp"
#include "platform/core/Time.hpp"
#include "platform/io/Settings.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/SphereCollider.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/ui/Text.hpp"

#include <set>

namespace vel::test {
namespace {

// Stands in for the track: moves its children toward the hero every physics step.
class Scroll : public vel::Behaviour<Scroll> {
  public:
    float perStep = 0.0f;
    void FixedUpdate() override {
        glm::vec3 p = transform().position();
        p.z -= perStep;
        transform().setPosition(p);
    }
};

class ItemTest : public TrackTest {
  protected:
    void SetUp() override {
        TrackTest::SetUp();
        vel::Time::setFixedDeltaTime(0.02f);
        hero_ = vel::GameObject::Create("Hero");
        Modules::mainCharacter = hero_;
        Modules::statusGame = StatusGame::play;
        road_ = vel::GameObject::Create("Road");
        scroll_ = road_->AddComponent<Scroll>();
    }
    // A pickup as the track data makes one: a trigger with its model as first child.
    ItemInformation* Coin(glm::vec3 at, bool high = false, TypeItems kind = TypeItems::coin) {
        auto* g = vel::GameObject::Create("Coin", &road_->transform());
        g->transform().setPosition(at);
        auto* mesh = vel::GameObject::Create("Mesh", &g->transform());
        vel::SphereColliderDesc d;
        d.radius = 0.7f;
        d.isTrigger = true;
        g->AddComponent<vel::SphereCollider>(d);
        auto* info = g->AddComponent<ItemInformation>();
        info->typeItem = kind;
        info->heightItem = high;
        info->meshShow = mesh;
        return info;
    }
    static bool Shown(const ItemInformation* i) {
        return i->gameObject().activeInHierarchy() &&
               i->gameObject().children().front()->activeSelf();
    }
    vel::GameObject* hero_ = nullptr;
    vel::GameObject* road_ = nullptr;
    Scroll* scroll_ = nullptr;
};

TEST_F(ItemTest, CoinsShowFiftyUnitsAheadAndGoTenBehind) {
    scroll_->perStep = 0.5f;
    ItemInformation* coin = Coin({0, 1, 60});
    ItemInformation* key = Coin({5, 1, 60}, false, TypeItems::key);
    Frames(1, 0.0);
    coin->CallStart();
    key->CallStart();
    EXPECT_TRUE(coin->startNow);
    EXPECT_FALSE(Shown(coin));  // waits for the hero to come near
    EXPECT_TRUE(Shown(key));    // only coins and high pickups wait
    float revealedAt = 0.0f;
    for (int i = 0; i < 40 && !Shown(coin); ++i) {
        Frames(1, 0.02);
        revealedAt = coin->transform().position().z;
    }
    EXPECT_TRUE(Shown(coin));
    EXPECT_LE(revealedAt, 50.0f);
    EXPECT_GT(revealedAt, 49.0f);
    // The model spins while live: 50 degrees a second.
    const float before = coin->meshShow->transform().eulerAngles().y;
    Frames(5, 0.02);
    EXPECT_NEAR(coin->meshShow->transform().eulerAngles().y - before, 5.0f, 0.01f);
    coin->ResetItem();
    EXPECT_NEAR(coin->meshShow->transform().eulerAngles().y, 0.0f, 1e-4);
    coin->startNow = true;
    // Gone once 10 units behind the hero.
    road_->transform().setPosition({0, 0, -70.5f});
    Frames(1, 0.02);
    EXPECT_FALSE(coin->gameObject().activeSelf());
}

TEST_F(ItemTest, RocketHidesLowPickupsAndOnlyFlightsRevealHighOnes) {
    Modules::useRocket = true;
    ItemInformation* low = Coin({0, 1, 40});
    ItemInformation* high = Coin({0, 27, 40}, true);
    ItemInformation* highLater = Coin({5, 27, 45}, true);
    Frames(1, 0.0);
    low->CallStart();
    high->CallStart();
    EXPECT_FALSE(low->gameObject().activeSelf());  // not even armed
    Frames(1, 0.02);
    EXPECT_TRUE(Shown(high));
    // Landed: a newly armed high row is never revealed.
    Modules::useRocket = false;
    highLater->CallStart();
    Frames(20, 0.02);
    EXPECT_TRUE(highLater->startNow);
    EXPECT_FALSE(Shown(highLater));
}

TEST_F(ItemTest, MagnetPullsVisibleCoinsAroundAndCountsEachOnce) {
    auto* magnetObj = vel::GameObject::Create("Magnet", &hero_->transform());
    auto* magnet = magnetObj->AddComponent<MagnetController>();
    magnet->speedMove = 0.5f;
    std::vector<ItemInformation*> pulled = {Coin({3, 1, 0}), Coin({0, 1, -4}), Coin({-4, 3, 7})};
    ItemInformation* hidden = Coin({0, 1, 5});       // a row still waiting for its reveal
    ItemInformation* outside = Coin({0, 1, 11.5f});  // its trigger stays out of reach
    ItemInformation* key = Coin({-2, 1, 1}, false, TypeItems::key);
    Frames(1, 0.0);
    for (ItemInformation* c : pulled) c->startNow = true;
    hidden->CallStart();
    Modules::rangeShowCoin = 4.0f;  // keeps it hidden for this test
    Frames(1, 0.02);
    for (ItemInformation* c : pulled) {
        auto* pull = c->gameObject().GetComponent<MoveToMagnet>();
        ASSERT_NE(pull, nullptr);
        // Off the track and out of the hero's reach while on its way.
        EXPECT_EQ(c->gameObject().parent(), nullptr);
        EXPECT_FALSE(c->gameObject().GetComponent<vel::Collider>()->enabled());
    }
    EXPECT_EQ(hidden->gameObject().GetComponent<MoveToMagnet>(), nullptr);
    EXPECT_EQ(outside->gameObject().GetComponent<MoveToMagnet>(), nullptr);
    EXPECT_EQ(key->gameObject().GetComponent<MoveToMagnet>(), nullptr);
    Frames(40, 0.02);
    EXPECT_EQ(Modules::coinPlayer, 3);
    for (ItemInformation* c : pulled) {
        EXPECT_FALSE(c->gameObject().activeSelf());
        EXPECT_EQ(c->gameObject().parent(), road_);  // home again for the next placement
        EXPECT_TRUE(c->gameObject().GetComponent<vel::Collider>()->enabled());
        EXPECT_EQ(c->gameObject().GetComponent<MoveToMagnet>(), nullptr);
        EXPECT_FALSE(c->startNow);
    }
    Frames(20, 0.02);
    EXPECT_EQ(Modules::coinPlayer, 3);

    // A pull running into game over gives the coin up uncounted.
    ItemInformation* late = Coin({0, 1, 8});
    Frames(6, 0.02);
    ASSERT_NE(late->gameObject().GetComponent<MoveToMagnet>(), nullptr);
    Modules::statusGame = StatusGame::over;
    Frames(2, 0.02);
    EXPECT_EQ(Modules::coinPlayer, 3);
    EXPECT_FALSE(late->gameObject().activeSelf());
}

TEST_F(ItemTest, ShoesTakeOnlyCoinsJustPassedOverInTheLane) {
    auto* shoes = vel::GameObject::Create("Shoes", &hero_->transform());
    auto* a = shoes->AddComponent<MagnetController>();
    a->typeMagnet = TypeMagnet::sneaker;
    hero_->transform().setPosition({0, 3, 0});
    ItemInformation* under = Coin({0.4f, 1, -1});
    ItemInformation* nextLane = Coin({5, 1, -1});
    ItemInformation* ahead = Coin({0, 1, 3});
    Frames(1, 0.0);
    Frames(1, 0.02);
    EXPECT_NE(under->gameObject().GetComponent<MoveToMagnet>(), nullptr);
    EXPECT_EQ(nextLane->gameObject().GetComponent<MoveToMagnet>(), nullptr);
    EXPECT_EQ(ahead->gameObject().GetComponent<MoveToMagnet>(), nullptr);
    // While the magnet runs the shoes leave everything to it.
    Modules::useMagnet = true;
    hero_->transform().setPosition({5, 3, 0});
    Frames(10, 0.02);
    EXPECT_EQ(nextLane->gameObject().GetComponent<MoveToMagnet>(), nullptr);
}

// The airborne pools as the game loads them, over the real track stream.
class AirborneTest : public TrackTest {
  protected:
    HighItemsController* Load() {
        std::filesystem::create_directories(dir_);
        std::ofstream(dir_ / "pool.json") << R"({"objects": [{"name": "PoolOthers", "components": [
            {"type": "HighItemsController", "pools": "track/airborne.json", "countCoins": 30,
             "audioParEatCoins": "audioCoin"}]}]})";
        vel::SceneReader::Load(dir_ / "pool.json");
        Frames(1, 0.0);
        return HighItemsController::current();
    }
};

TEST_F(AirborneTest, FlightLaysOneCoinPerFiveUnitsAndChangesLaneHalfway) {
    HighItemsController* gen = Load();
    ASSERT_NE(gen, nullptr);
    ASSERT_EQ(gen->listCoins.size(), 30u);
    EXPECT_EQ(gen->listItems.size(), 5u);
    gen->percentItems = 0;
    TerrainController* t = BuildTrack(TrackData::Load(vel::DataDir() / "track" / "scenes.json"));
    Modules::statusGame = StatusGame::play;
    t->ResetTerrain();
    Modules::speedGame = 10.0f;
    Modules::maxSpeedGame = 20.0f;  // the ramp must not pull the test speed back
    Frames(10, 0.02);
    for (vel::GameObject* c : gen->listCoins) EXPECT_FALSE(c->activeSelf());

    Modules::useRocket = true;
    Frames(1, 0.02);
    vel::GameObject* first = gen->listCoins[gen->oldIndexCoins];
    ASSERT_TRUE(first->activeSelf());  // laid at once
    EXPECT_NEAR(first->transform().position().z, 50.0f, 0.2f);
    // At the track's flight height, where every flight holds the hero.
    EXPECT_NEAR(first->transform().position().y, 20.0f, 1e-4);
    const int firstLine = gen->totalCoinLane;
    EXPECT_GE(firstLine, 15);
    EXPECT_LE(firstLine, 29);

    // Watch every coin as it is laid: its x, and how far the one before had come.
    std::vector<float> xs{first->transform().position().x};
    std::set<vel::GameObject*> live{first};
    vel::GameObject* last = first;
    for (int frame = 0; frame < 1500 && xs.size() < 45; ++frame) {
        const float lastZ = last->transform().position().z;
        Frames(1, 0.02);
        for (vel::GameObject* c : gen->listCoins) {
            if (!c->activeInHierarchy()) {
                live.erase(c);
                continue;
            }
            if (live.insert(c).second) {
                ASSERT_LE(lastZ, 45.0f + 1e-3) << "coin " << xs.size();
                ASSERT_GT(lastZ, 45.0f - 0.2f) << "coin " << xs.size();
                // On the segment furthest ahead, so it scrolls with the track.
                EXPECT_EQ(c->parent(), t->listShowTerrain.back());
                xs.push_back(c->transform().position().x);
                last = c;
            }
        }
    }
    ASSERT_GE(xs.size(), 45u);
    // The first line stays in the middle lane; the coin after it is halfway to a side.
    for (int i = 0; i < firstLine; ++i) EXPECT_FLOAT_EQ(xs[i], 0.0f) << i;
    EXPECT_FLOAT_EQ(std::abs(xs[firstLine]), 2.5f);
    EXPECT_FLOAT_EQ(std::abs(xs[firstLine + 1]), 5.0f);
    EXPECT_EQ(xs[firstLine] > 0, xs[firstLine + 1] > 0);

    // Landed: the sky is cleared once and the pools go home.
    Modules::useRocket = false;
    Frames(1, 0.02);
    for (vel::GameObject* c : gen->listCoins) {
        EXPECT_FALSE(c->activeSelf());
        EXPECT_EQ(c->parent(), &gen->gameObject());
    }
}

TEST_F(AirborneTest, EffectPoolsPlayUntilEveryEntryIsBusy) {
    HighItemsController* gen = Load();
    ASSERT_EQ(gen->listParEatCoins.size(), 6u);
    for (int i = 0; i < 7; ++i) gen->PlayEffectEatCoins({0, 1, float(i)});
    int playing = 0;
    for (vel::GameObject* e : gen->listParEatCoins) {
        auto* ps = e->children().front()->GetComponent<vel::ParticleSystem>();
        playing += ps->isPlaying();
    }
    EXPECT_EQ(playing, 6);  // the seventh found no free entry
    EXPECT_FLOAT_EQ(gen->listParEatCoins[5]->transform().position().z, 5.0f);
}

TEST_F(ItemTest, CountingNumberClimbsInTenthsAndEndsExact) {
    struct Case {
        float from, to;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {0, 100, {"10", "20", "30", "40", "50", "60", "70", "80", "90", "100", "100", "100"}},
        {500,
         400,
         {"490", "480", "470", "460", "450", "440", "430", "420", "410", "400", "400", "400"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        auto* g = vel::GameObject::Create("Score");
        auto* text = g->AddComponent<vel::Text>();
        text->fontSize = 20;
        auto* fx = g->AddComponent<EffectUpScore>();
        Frames(1, 0.0);
        fx->StartEffect(c.to, c.from);
        int biggest = 0;
        for (const std::string& want : c.shown) {
            Frames(1, 0.02);
            EXPECT_EQ(text->text, want);
            biggest = std::max(biggest, text->fontSize);
        }
        EXPECT_FALSE(fx->mesEffect);
        EXPECT_EQ(biggest, 25);  // grew by 5 points on the way
        EXPECT_EQ(text->fontSize, 20);
        EXPECT_EQ(text->color, glm::vec4(1.0f));
    }
}

}  // namespace
}  // namespace vel::test
