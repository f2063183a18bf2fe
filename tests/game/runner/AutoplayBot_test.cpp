// The autoplay bot: how it reads a lane, its activation, and a ride through every
// segment template of the track data at top speed with the real hero and physics.
#include "RunnerFixture.hpp"

#include "game/runner/AutoplayBot.hpp"
#include "game/track/GameBarrierController.hpp"
#include "game/track/ItemInformation.hpp"
#include "game/track/TerrainInformation.hpp"
#include "game/track/TrackComponents.hpp"
#include "game/track/TrackData.hpp"

#include <fstream>
#include <sstream>

namespace vel::test {
namespace {

// The play scene's world speed factor when the scene does not author one: units per
// second of scroll at speedGame 1.
constexpr float kReferenceEditSpeed = 40.0f;

// Searches the scene depth first and returns the first factor above zero. Zero means not found, so
// an authored value of zero or less is passed over and the search goes on with the next sibling.
float FindEditSpeed(const vel::Json& node) {
    if (node.is_object()) {
        if (node.value("type", "") == "TerrainController" && node.contains("numEditSpeed"))
            return node["numEditSpeed"].get<float>();
        for (const auto& [key, value] : node.items()) {
            if (const float f = FindEditSpeed(value); f > 0.0f) return f;
        }
    } else if (node.is_array()) {
        for (const auto& value : node) {
            if (const float f = FindEditSpeed(value); f > 0.0f) return f;
        }
    }
    return 0.0f;
}

// Top speed of the world: the play scene's factor times Modules::maxSpeedGame.
float TopSpeed() {
    std::ifstream in(vel::DataDir() / "scenes" / "play.json");
    float edit = 0.0f;
    // Parsing runs without exceptions: broken JSON gives a discarded value that is neither object
    // nor array, so the search returns 0. A file that does not open leaves 0 as well, and both end
    // at the reference factor.
    if (in) edit = FindEditSpeed(vel::Json::parse(in, nullptr, false));
    return (edit > 0.0f ? edit : kReferenceEditSpeed) * Modules::maxSpeedGame;
}

// Outcome of one ride. why is filled in only when the ride ends early; boards is copied from the
// bot's count in both cases.
struct Ride {
    bool through = false;
    std::string why;
    int boards = 0;
};

// The hero stays near z = 0 and the track moves past it, so a test hangs its ground and barriers
// under the chain and scrolls that. Chain has to be called before Scroll, which moves chain_, and
// Hero before RanThrough, which reads hero_.
class AutoplayBotTest : public RunnerTest {
  protected:
    void SetUp() override {
        RunnerTest::SetUp();
        RegisterTrackComponents();
    }
    void TearDown() override {
        // The switch is static and not tied to one hero, so leaving it on would carry the bot over
        // into the next test.
        AutoplayBot::Enable(false);
        RunnerTest::TearDown();
    }

    static const TrackData& Track() {
        // Read once, on first use, and shared by the tests for the rest of the process. Rides
        // instantiate copies of the templates, so the shared data itself is not changed.
        static const std::shared_ptr<TrackData> data = TrackData::Read(TrackData::DefaultFile());
        return *data;
    }

    // A scrolling stretch of plain ground around z = 0; what a test adds goes under it.
    vel::GameObject* Chain() {
        chain_ = vel::GameObject::Create("Chain");
        return chain_;
    }
    static vel::GameObject* Box(vel::GameObject* parent, const char* layer, glm::vec3 pos,
                                glm::vec3 size, bool barrier) {
        // The barrier flag sets more than the name: only a barrier gets BarrierInformation, which
        // plain ground goes without. pos is the centre of the box, relative to the parent.
        vel::GameObject* g = vel::GameObject::Create(barrier ? "Barrier" : "Ground");
        g->transform().SetParent(&parent->transform(), false);
        g->setLayer(vel::Layers::NameToLayer(layer));
        g->transform().setLocalPosition(pos);
        vel::BoxColliderDesc d;
        d.size = size;
        g->AddComponent<vel::BoxCollider>(d);
        if (barrier) g->AddComponent<BarrierInformation>();
        return g;
    }
    static void Floor(vel::GameObject* parent, float fromZ, float toZ) {
        // A centre at -0.3 with a height of 0.6 puts the walking surface at y = 0.
        Box(parent, "QZR-Terrain", {0.0f, -0.3f, (fromZ + toZ) / 2.0f}, {40.0f, 0.6f, toZ - fromZ},
            false);
    }

    // Character 001 in lane 0 on the chain, standing, in a running game.
    HeroController& Hero(int lane = 0) {
        vel::GameObject* g = Spawn("characters/001.json");
        hero_ = g->GetComponent<HeroController>();
        Modules::mainCharacter = g;
        Modules::statusGame = StatusGame::play;
        hero_->ReStart();
        // Gives the hero time to settle on the ground before it changes lane or a test begins to
        // read it.
        Seconds(0.3f);
        // Lanes are 5 units apart, so lane -1 is x = -5 and lane 1 is x = 5.
        if (lane != 0) hero_->SetLaneFollowItem(5.0f * static_cast<float>(lane));
        Frames(2);
        // Set last, after the start has run its frames, because RideThrough counts any value below
        // 2 as a stumble.
        Modules::distanceEnemy = 2;
        return *hero_;
    }

    void Scroll(float v) {
        const glm::vec3 p = chain_->transform().position();
        // v is in units per second and one call is one frame of a sixtieth: at 30 the chain comes
        // 0.5 units closer. The move is made before the frame, so that frame already works with
        // the new position.
        chain_->transform().setPosition({p.x, p.y, p.z - v / 60.0f});
        Frames(1);
    }

    // Places `segment` 20 units ahead of the hero with every barrier shown and armed as
    // its placement arms it, the pickups left out, and scrolls it past at `v`.
    Ride RideThrough(const vel::GameObject& segment, int lane, float v, int boards) {
        vel::GameObject* chain = Chain();
        const auto* tmpl = segment.GetComponent<TerrainInformation>();
        const float length = tmpl ? tmpl->lengthTerrain : 30.0f;
        constexpr float kStart = 20.0f;
        // Ground is laid only before and after the segment. With a length of 30 it covers z -30 to
        // 20 and 50 to 90, so between 20 and 50 the hero has just what the segment itself brings.
        Floor(chain, -30.0f, kStart);
        Floor(chain, kStart + length, kStart + length + 40.0f);
        vel::GameObject* seg = vel::Instantiate(segment, &chain->transform(), false);
        // The segment's origin is its middle: with a length of 30 it is placed at 35 and spans 20
        // to 50.
        seg->transform().setLocalPosition({0.0f, 0.0f, kStart + length / 2.0f});
        std::vector<GameBarrierController*> barriers;
        seg->GetComponentsInChildren(barriers, true);
        for (GameBarrierController* b : barriers) b->percentShow = 100;
        std::vector<ItemInformation*> items;
        seg->GetComponentsInChildren(items, true);
        for (ItemInformation* i : items) {
            // Coins keep their own chance to appear. The other pickups get none, so that the
            // result does not depend on one of them.
            if (i->typeItem != TypeItems::coin) i->percentShow = 0;
        }
        HeroController& hero = Hero(lane);
        Modules::totalSkis = boards;
        Modules::speedGame = Modules::maxSpeedGame;
        auto* info = seg->GetComponent<TerrainInformation>();
        info->GetStart();
        info->Restart(false);
        // The bot is added straight to the hero instead of through Enable, so it is there from the
        // first scrolled frame.
        auto* bot = hero.gameObject().AddComponent<AutoplayBot>();
        // The referee: every solid barrier of the segment, so that one the track swept
        // through the hero between two physics steps still counts as run into.
        std::vector<vel::Collider*> solids;
        seg->GetComponentsInChildren(solids, true);
        // Triggers, colliders without BarrierInformation such as plain ground, and pieces marked
        // as a left or right wall are taken out. What remains is what the hero must not pass
        // through.
        std::erase_if(solids, [](vel::Collider* c) {
            const auto* bi = c->gameObject().GetComponent<BarrierInformation>();
            return c->isTrigger() || !bi || bi->isWallLeft || bi->isWallRight;
        });
        // kNone means no last position yet, so a collider's first frame sweeps only the space it
        // stands in.
        std::vector<float> lastZ(solids.size(), LaneRead::kNone);

        Ride ride;
        // Frames for the far end of the segment to pass 10 units behind z = 0, plus 30 spare. With
        // a length of 30 at 60 units a second that is 60 / 60 x 60 + 30 = 90.
        const int frames = static_cast<int>((kStart + length + 10.0f) / v * 60.0f) + 30;
        for (int f = 0; f < frames; ++f) {
            Scroll(v);
            const glm::vec3 p = HeroPos();
            std::ostringstream why;
            // The first reason that applies ends the ride. RanThrough stands last, and it also
            // records the positions for the next frame; skipping it after an earlier reason does
            // no harm, because the ride is over by then.
            if (Modules::statusGame != StatusGame::play)
                why << "crashed";
            else if (Modules::distanceEnemy < 2 || Modules::speedAddMoreUse < 1.0f)
                why << "stumbled";
            else if (p.y < -5.0f || std::fabs(p.x) > 7.5f)
                why << "left the track";
            else if (const char* hit = RanThrough(solids, lastZ, p))
                why << "ran through " << hit;
            if (!why.str().empty()) {
                // This is where the segment's near edge stands now. It begins at 20 and falls as
                // the track scrolls, so -12 means that the hero was 12 units into the segment.
                why << " at segment z " << chain_->transform().position().z + kStart << ", hero ("
                    << p.x << ", " << p.y << "), last move '" << bot->lastDecision << "'";
                ride.why = why.str();
                ride.boards = bot->boardsCalled;
                return ride;
            }
        }
        ride.through = true;
        ride.boards = bot->boardsCalled;
        return ride;
    }

    // The name of a barrier whose box swept through the hero's body since the last
    // frame (a top within a step of the feet does not count), or null.
    const char* RanThrough(const std::vector<vel::Collider*>& solids, std::vector<float>& lastZ,
                           const glm::vec3& feet) const {
        // The body reaches 2.2 above the feet when upright and 1.1 during a roll, so a bar that
        // starts at 1.5 is hit only by a hero who is not down.
        const float top = feet.y + (hero_->isDown ? 1.1f : 2.2f);
        const char* hit = nullptr;
        for (size_t i = 0; i < solids.size(); ++i) {
            if (!solids[i]->inWorld()) {
                // A collider that is out of the world loses its last position. Otherwise its
                // return would sweep the whole way from where it was last seen.
                lastZ[i] = LaneRead::kNone;
                continue;
            }
            const vel::Bounds b = solids[i]->bounds();
            const float z = b.center.z;
            const float from = lastZ[i] == LaneRead::kNone ? z : lastZ[i];
            lastZ[i] = z;
            // Covers the path since the last frame, not just the present place. A fence 0.3 deep
            // that goes from z 1.2 to -0.8 touches the hero's 0.35 in neither frame, but the span
            // from -0.95 to 1.35 does.
            const float minZ = std::min(from, z) - b.extents.z,
                        maxZ = std::max(from, z) + b.extents.z;
            // The hero counts as 0.4 wide to each side: a box 2.8 wide is met when its centre is
            // less than 1.4 + 0.4 = 1.8 away in x.
            const bool overlaps = minZ < 0.35f && maxZ > -0.35f &&
                                  std::fabs(b.center.x - feet.x) < b.extents.x + 0.4f &&
                                  b.min().y < top - 0.05f && b.max().y > feet.y + 0.5f;
            // Only the first hit is kept, but the loop runs on so that each entry of lastZ is
            // brought up to date.
            if (overlaps && !hit) hit = solids[i]->gameObject().name().c_str();
        }
        return hit;
    }

    vel::GameObject* chain_ = nullptr;
};

// The shapes are told apart by height alone. The fence reaches from 0 to 1.1, the bar from 1.5 to
// 3.7, which leaves room for a rolling body, and the wall from 0.1 to 3.7, too low to roll under
// and too high to jump.
TEST_F(AutoplayBotTest, ReadsWhatEachLaneAsksOfTheHero) {
    // Lane -1: a fence to jump. Lane 0: a bar at chest height to roll under.
    // Lane +1: a wall. Each ~25 units ahead.
    vel::GameObject* chain = Chain();
    Floor(chain, -30.0f, 80.0f);
    Box(chain, "QZR-Barrier", {-5.0f, 0.55f, 25.0f}, {2.8f, 1.1f, 0.3f}, true);
    Box(chain, "QZR-Barrier", {0.0f, 2.6f, 25.0f}, {2.8f, 2.2f, 0.4f}, true);
    Box(chain, "QZR-Barrier", {5.0f, 1.9f, 27.0f}, {2.8f, 3.6f, 4.0f}, true);
    HeroController& hero = Hero();
    auto* bot = hero.gameObject().AddComponent<AutoplayBot>();
    // The bot only reads here. If it steered, the hero would leave its lane and the readings would
    // change.
    bot->steer = false;
    // A few moving frames let the bot see how fast things come closer. They bring the track 3 x
    // 0.5 = 1.5 units nearer, which is the 1.5 taken off the distance below.
    for (int i = 0; i < 3; ++i) Scroll(30.0f);

    struct Case {
        int lane;
        LaneWay way;
    };
    for (const Case c :
         {Case{-1, LaneWay::jump}, Case{0, LaneWay::roll}, Case{1, LaneWay::blocked}}) {
        SCOPED_TRACE(c.lane);
        const LaneRead r = bot->ReadLane(c.lane);
        EXPECT_EQ(r.way, c.way);
        EXPECT_NEAR(r.nearZ, 25.0f - 1.5f, 5.0f) << "about where it stands";
        EXPECT_NEAR(r.closing, 30.0f, 3.0f) << "it comes at the scroll speed";
    }
    // The wall's near face starts at 27 - 2 = 25 and now stands at 23.5, about 0.78 seconds away
    // at 30 units a second.
    EXPECT_LT(bot->ReadLane(1).blockedTime, 1.0f);
    EXPECT_EQ(bot->ReadLane(-1).blockedTime, LaneRead::kNone) << "a fence is no dead end";
}

TEST_F(AutoplayBotTest, ReadsRampsHolesBarsOverheadAndOncomingTrains) {
    vel::GameObject* chain = Chain();
    // Solid floor left of x = 2.5; right of it a hole from z = 20 to 24.
    Box(chain, "QZR-Terrain", {-6.25f, -0.3f, 30.0f}, {17.5f, 0.6f, 120.0f}, false);
    // These two floors leave the hole open: both begin at x = 11.25 - 8.75 = 2.5, the first ends
    // at z = 20 and the second starts at z = 24.
    Box(chain, "QZR-Terrain", {11.25f, -0.3f, -5.0f}, {17.5f, 0.6f, 50.0f}, false);
    Box(chain, "QZR-Terrain", {11.25f, -0.3f, 57.0f}, {17.5f, 0.6f, 66.0f}, false);
    // Lane -1: a ramp up to a standing train's roof.
    vel::GameObject* slope =
        Box(chain, "QZR-Terrain", {-5.0f, 1.8f, 10.0f}, {2.8f, 0.2f, 8.77f}, false);
    // The negative angle lifts the far end. A length of 8.77 at 24.2 degrees rises about 3.6 over
    // 8 units, so the ramp runs from the ground at z = 6 up to z = 14, where the train begins.
    slope->transform().setLocalRotation(glm::quat(glm::radians(glm::vec3(-24.2f, 0.0f, 0.0f))));
    Box(chain, "QZR-Barrier", {-5.0f, 1.9f, 24.0f}, {2.8f, 3.6f, 20.0f}, true);
    Box(chain, "QZR-Terrain", {-5.0f, 3.85f, 24.2f}, {2.6f, 0.3f, 19.6f}, false);
    // Lane 0: a train driving at the hero.
    vel::GameObject* train =
        Box(chain, "QZR-Barrier", {0.0f, 1.9f, 70.0f}, {2.8f, 3.6f, 16.0f}, true);
    auto* drive = train->AddComponent<GameBarrierController>();
    drive->lengthBarrier = 16.0f;
    // The minus sign sends the train towards the hero. At speedGame 1 the check below expects 15
    // units a second from this 0.3.
    drive->speedMove = -0.3f;
    drive->startNow = true;
    // Lane +1: over the hole, a bar above the running body that a jump would hit.
    Box(chain, "QZR-Barrier", {5.0f, 2.9f, 21.0f}, {2.9f, 0.9f, 0.35f}, true);
    HeroController& hero = Hero();
    auto* bot = hero.gameObject().AddComponent<AutoplayBot>();
    bot->steer = false;
    Modules::speedGame = 1.0f;
    // Twelve frames bring everything 6 units nearer. The hole's edge is then at z = 14, less than
    // half a second away, and the bar in front of the bound of 21 checked below.
    for (int i = 0; i < 12; ++i) Scroll(30.0f);

    EXPECT_EQ(bot->ReadLane(-1).way, LaneWay::clear) << "up the ramp onto the roof";
    const LaneRead mid = bot->ReadLane(0);
    EXPECT_EQ(mid.way, LaneWay::blocked);
    EXPECT_NEAR(mid.closing, 30.0f + 15.0f, 7.0f) << "the scroll plus its own 15 a second";
    const LaneRead right = bot->ReadLane(1);
    EXPECT_EQ(right.way, LaneWay::jump) << "the hole";
    EXPECT_NEAR(right.height, 0.0f, 0.01f);
    EXPECT_LT(right.overheadNear, 21.0f) << "and the bar a jump would hit";
    EXPECT_LT(right.blockedTime, 1.0f) << "so there is no way over";
}

TEST_F(AutoplayBotTest, EveryTemplateHasAWayThroughAtTopSpeed) {
    const float v = TopSpeed();
    std::vector<std::string> failures;
    for (const TrackTemplate& t : Track().templates) {
        for (int lane : {-1, 0, 1}) {
            const Ride ride = RideThrough(*t.object, lane, v, 0);
            // Failures are collected instead of ending the test, so one run names each template
            // and lane without a way through.
            if (!ride.through)
                failures.push_back(t.info->codeTerrain + " from lane " + std::to_string(lane) +
                                   ": " + ride.why);
            // Each ride must start from the same state, whatever the one before it left behind.
            // The world and physics are reset, the templates dropped, the random numbers seeded
            // alike and the game fields put back; gameGuide is set last, after the defaults.
            vel::Engine::Get().Reset();
            vel::PhysicsWorld::Get().Reset();
            templates_.clear();
            vel::Random::Seed(11);
            Modules::ResetToDefaults();
            Modules::gameGuide = "NO";
        }
    }
    std::string all;
    for (const std::string& f : failures) all += "\n  " + f;
    EXPECT_TRUE(failures.empty()) << "no way through at " << v << " units/s:" << all;
}

// The counterpart of the test over all templates: it shows that a ride can fail, without which a
// clean pass there would mean little.
TEST_F(AutoplayBotTest, ALayoutWithNoWayThroughFailsAndNamesItsSegment) {
    auto walls = vel::SceneReader::LoadTemplates(vel::DataDir().parent_path() / "tests" / "game" /
                                                 "runner" / "fixtures" / "walls.json");
    ASSERT_EQ(walls.size(), 1u);
    const Ride ride = RideThrough(*walls.front(), 0, TopSpeed(), 0);
    EXPECT_FALSE(ride.through);
    // Searching backwards from position 0 can match only at the start, so this asks that the
    // reason begins with "crashed".
    EXPECT_EQ(ride.why.rfind("crashed", 0), 0u) << ride.why;
    // walls would be destroyed at the end of this body, before TearDown runs. Moving the templates
    // into the fixture keeps them alive as long as the objects made from them.
    for (auto& t : walls) templates_.push_back(std::move(t));
}

TEST_F(AutoplayBotTest, WithABoardInStockTheBotRidesOverTheWallsOnIt) {
    auto walls = vel::SceneReader::LoadTemplates(vel::DataDir().parent_path() / "tests" / "game" /
                                                 "runner" / "fixtures" / "walls.json");
    ASSERT_EQ(walls.size(), 1u);
    // The same layout and speed as in the failing ride, but from lane 1 and with one board in
    // stock. Exactly one may be used, which leaves the stock at 0.
    const Ride ride = RideThrough(*walls.front(), 1, TopSpeed(), 1);
    EXPECT_TRUE(ride.through) << ride.why;
    EXPECT_EQ(ride.boards, 1);
    EXPECT_EQ(Modules::totalSkis, 0) << "the board came out of stock";
    for (auto& t : walls) templates_.push_back(std::move(t));
}

TEST_F(AutoplayBotTest, EnableRidesOnTheHeroOnlyWhileARunIsInProgress) {
    vel::GameObject* chain = Chain();
    Floor(chain, -30.0f, 80.0f);
    HeroController& hero = Hero();
    Modules::statusGame = StatusGame::menu;
    // The hero is already there, so only the menu status keeps the bot away. Enable records the
    // wish, and the bot joins or leaves the hero during a later frame, which is why frames run
    // before each check.
    AutoplayBot::Enable(true);
    Frames(2);
    EXPECT_EQ(hero.gameObject().GetComponent<AutoplayBot>(), nullptr) << "not in the menu";
    Modules::statusGame = StatusGame::play;
    Frames(1);
    EXPECT_NE(hero.gameObject().GetComponent<AutoplayBot>(), nullptr);
    AutoplayBot::Enable(false);
    Frames(1);
    EXPECT_EQ(hero.gameObject().GetComponent<AutoplayBot>(), nullptr);
    EXPECT_FALSE(AutoplayBot::enabled());
}

}  // namespace
}  // namespace vel::test
