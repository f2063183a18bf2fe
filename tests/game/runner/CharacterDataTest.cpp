// The characters and boards in data/: every one loads, looks different, carries the
// bones and clips the hero needs; bad clip data is reported with file and path.
#include "RunnerFixture.hpp"

#include "game/runner/SkisController.hpp"
#include "game/state/ItemAddHero.hpp"
#include "platform/render/MeshRenderer.hpp"

#include <fmt/format.h>

#include <fstream>
#include <set>

namespace vel::test {
namespace {

using CharacterDataTest = RunnerTest;

// The colours of every renderer, as a fingerprint of the look.
std::string Look(const vel::GameObject& g) {
    std::vector<vel::MeshRenderer*> rs;
    g.GetComponentsInChildren(rs, true);
    std::string out;
    for (auto* r : rs) {
        // A renderer without a material counts as black. Colours are compared to two decimals and
        // alpha is left out, so looks that differ only in transparency or by less than that come
        // out equal.
        const glm::vec4 c = r->material ? r->material->color : glm::vec4(0.0f);
        out += r->gameObject().name() + fmt::format("{:.2f}{:.2f}{:.2f};", c.r, c.g, c.b);
    }
    return out;
}

TEST_F(CharacterDataTest, SevenCharactersWithBonesClipsAndTheirOwnLook) {
    // The sets drop duplicates, so reaching the full count at the end proves that no two
    // characters share an id, a body code or a look.
    std::set<std::string> looks, ids, bodies;
    for (int i = 1; i <= 7; ++i) {
        const std::string code = fmt::format("{:03d}", i);
        SCOPED_TRACE(code);
        vel::GameObject* g = Spawn("characters/" + code + ".json");
        auto* h = g->GetComponent<HeroController>();
        // Stops the test here because the lines below use the pointer. Bones and clips are only
        // expected, so one run lists all that are absent.
        ASSERT_NE(h, nullptr);
        ids.insert(h->idHero);
        bodies.insert(h->codeBody);
        looks.insert(Look(*g));
        for (const char* bone : {"Hips", "Torso", "Head", "ArmL", "ArmR", "ElbowL", "ElbowR",
                                 "LegL", "LegR", "KneeL", "KneeR", "BoardPoint"})
            EXPECT_NE(g->FindChild(bone), nullptr) << bone;
        ASSERT_NE(h->myCollider, nullptr);
        EXPECT_NE(h->myCollider->GetComponent<vel::BoxCollider>(), nullptr);
        EXPECT_NE(g->GetComponent<vel::Rigidbody>(), nullptr);
        ASSERT_NE(h->aniHero, nullptr);
        // Every clip family has its clip.
        for (const std::string* clip :
             {&h->aniRunNormal,  &h->aniRunMagnet,    &h->aniRunSkis,       &h->aniRunRocket,
              &h->aniRunCable,   &h->aniRunJumper,    &h->aniLeftNormal,    &h->aniRightNormal,
              &h->aniFallNormal, &h->aniDieFront,     &h->aniDieBack,       &h->aniDieBackScene,
              &h->aniDieCatch,   &h->aniIdleMenu,     &h->aniActionMenu,    &h->aniOhNoMenu,
              &h->aniCallSkis,   &h->aniLeftSkisWall, &h->aniRightSkisWall, &h->aniSideLeft,
              &h->aniSideRight,  &h->aniMoveUp,       &h->aniMoveDown,      &h->aniDriver})
            EXPECT_GT(h->aniHero->ClipLength(*clip), 0.0f) << *clip;
        // These two are checked only for not being empty; their clip lengths are not looked up.
        EXPECT_FALSE(h->aniJumpNormal.empty());
        EXPECT_FALSE(h->aniDownNormal.empty());
        EXPECT_GT(h->CallAniMenu(h->aniIdleMenu, 1.0f, true), 0.0f);
    }
    EXPECT_EQ(ids.size(), 7u);
    EXPECT_EQ(bodies.size(), 7u);
    EXPECT_EQ(looks.size(), 7u);
}

TEST_F(CharacterDataTest, TenBoardsThatFitEveryBody) {
    std::set<std::string> looks, ids;
    for (int i = 1; i <= 10; ++i) {
        const std::string code = fmt::format("{:03d}", i);
        vel::GameObject* g = Spawn("boards/" + code + ".json");
        auto* s = g->GetComponent<SkisController>();
        ASSERT_NE(s, nullptr) << code;
        ids.insert(s->idSkis);
        looks.insert(Look(*g));
        auto* fit = g->GetComponent<ItemAddHero>();
        ASSERT_NE(fit, nullptr) << code;
        // Every board needs an entry for each code from N01 to N07. One that is absent would leave
        // the board without a fit for that body.
        for (int b = 1; b <= 7; ++b)
            EXPECT_NE(fit->Find(fmt::format("N{:02d}", b)), nullptr) << code;
    }
    EXPECT_EQ(ids.size(), 10u);
    EXPECT_EQ(looks.size(), 10u);
}

TEST_F(CharacterDataTest, HoverboardRideAttachesTheBoardUnderTheFeet) {
    HeroController& h = StartRun("characters/002.json");
    h.mySkis = Spawn("boards/004.json");
    // The board is switched off before the ride, so it is UseSkis that has to bring it to the hero
    // under the name "Skis".
    h.mySkis->SetActive(false);
    h.UseSkis();
    vel::GameObject* board = h.gameObject().FindChild("Skis");
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->parent()->name(), "BoardPoint");
    EXPECT_EQ(h.mesAniRunNow, TypeAniRun::callSkis);
    // One second has to be longer than the call clip. If that clip is made longer than this, the
    // next check fails although the hand-over still works.
    Seconds(1.0f);
    EXPECT_EQ(h.mesAniRunNow, TypeAniRun::runSkis) << "the call clip hands over to the board run";
}

TEST_F(CharacterDataTest, UnknownClipIsReportedWithFileAndPath) {
    const auto file = std::filesystem::temp_directory_path() / "vd-bad-hero.json";
    {
        // The inner block closes the stream, which writes the text out before the loader opens the
        // file.
        std::ofstream f(file);
        // The JSON itself is well formed and names a real clip field. Only the clip "Sprint" is
        // unknown, so the error has to come from the clip lookup and not from parsing.
        f << R"({"objects": [{"name": "Bad", "components": [
              {"type": "Animation", "library": "anim/hero.json"},
              {"type": "HeroController", "clips": {"aniRunNormal": "Sprint"}}]}]})";
    }
    try {
        (void)vel::SceneReader::LoadTemplates(file);
        // Records a failure without leaving the test, so the temporary file is still removed
        // below.
        ADD_FAILURE() << "loaded";
    } catch (const vel::DataError& e) {
        const std::string what = e.what();
        // The message must hold the file, the path inside it and the bad value, as any one alone
        // would not lead to the faulty entry.
        EXPECT_NE(what.find("vd-bad-hero.json"), std::string::npos) << what;
        EXPECT_NE(what.find("clips/aniRunNormal"), std::string::npos) << what;
        EXPECT_NE(what.find("Sprint"), std::string::npos) << what;
    }
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace vel::test
