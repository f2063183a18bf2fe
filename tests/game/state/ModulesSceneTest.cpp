// Scene-facing helpers of the game-wide state: the coin sound ramp, the music source,
// power-up models on the hero's bones, renderers, layers, floating points, holders.
#include "StateFixture.hpp"

#include "game/state/ItemAddHero.hpp"
#include "game/state/ListCharacterUse.hpp"
#include "game/state/ListResourcesGame.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Layers.hpp"
#include "platform/core/Time.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/ui/Text.hpp"

namespace vel::test {
namespace {

using M = Modules;

// Runs the helpers of Modules that act on live engine objects: sounds, power-up models, renderers,
// layers, floating points and the holder components. Tests build small object trees, call a helper
// and inspect the objects it touched. Time moves only when a test runs an engine frame, so sound
// gaps, delayed removal and the holders' start-up happen at chosen moments. Objects reach the
// helpers as arguments or through static fields and shared lists in Modules, which tests therefore
// fill before the call.
vel::AudioClipPtr Clip(const char* name, int samples) {
    // The rate is 100 samples per second, so 100 samples last one second and 0 samples end at
    // once.
    return std::make_shared<vel::AudioClip>(
        name, std::vector<int16_t>(static_cast<size_t>(samples)), 100);
}

std::vector<FontName> FontNames(int n) {
    std::vector<FontName> names;
    for (int i = 0; i < n; ++i) names.push_back("font-" + std::to_string(i));
    return names;
}

// Gives the sound tests a pool of exactly two sources, small enough to fill with two clips and
// then see what a third one does.
class SoundTest : public StateTest {
  protected:
    void SetUp() override {
        StateTest::SetUp();
        auto* pool = vel::GameObject::Create("Sounds");
        // The copy goes into the list that M::audioSource points to; sources_ keeps the same
        // pointers in the same order, so sources_[0] is the one the pool tries first.
        for (int i = 0; i < 2; ++i) sources_.push_back(pool->AddComponent<vel::AudioSource>());
        *M::audioSource = sources_;
        M::audioCoin = Clip("coin", 0);  // ends at once: a source is always free
    }
    // Runs a single frame of the given length, so the whole time passes in one step.
    void Advance(double seconds) { vel::Engine::Get().Frame(seconds); }
    std::vector<vel::AudioSource*> sources_;
};

// Coins picked up in quick succession climb in pitch by 0.04 from 0.75 and stop at 0.95: 0.75 + 5
// * 0.04 = 0.95, which the seventh coin repeats.
TEST_F(SoundTest, CoinPitchRampsUpAndRestartsAfterAPause) {
    Advance(0.3);
    const float ramp[] = {0.75f, 0.79f, 0.83f, 0.87f, 0.91f, 0.95f, 0.95f};
    for (float pitch : ramp) {
        M::PlayAudioClipFree(M::audioCoin, true);
        EXPECT_NEAR(sources_[0]->pitch(), pitch, 1e-5f);
        EXPECT_FLOAT_EQ(sources_[0]->volume(), 0.3f);
        // A gap of 0.2 s is long enough for the next coin to be heard and short enough for the
        // ramp to go on.
        Advance(0.2);
    }
    Advance(0.4);  // 0.6 s since the last coin
    M::PlayAudioClipFree(M::audioCoin, true);
    EXPECT_NEAR(M::pitchCoin, 0.75f, 1e-6f);

    // A coin less than 0.1 s after the last one is not heard and leaves the ramp.
    Advance(0.05);
    // The time of the last heard coin is compared exactly below, because a skipped coin must not
    // write it. If it did, a dense row of coins would keep pushing the time forward and stay
    // silent.
    const float started = M::oldTimePlayCoin;
    M::PlayAudioClipFree(M::audioCoin, true);
    EXPECT_EQ(M::oldTimePlayCoin, started);
    EXPECT_NEAR(M::pitchCoin, 0.75f, 1e-6f);
    // Now 0.15 s have passed since the last heard coin, so this one plays and takes the next step,
    // 0.79.
    Advance(0.1);
    M::PlayAudioClipFree(M::audioCoin, true);
    EXPECT_NEAR(M::pitchCoin, 0.79f, 1e-5f);
}

// A one-shot takes the first source that is not playing. With both busy the first is cut, so the
// newest sound is always heard and the second source keeps its clip.
TEST_F(SoundTest, OneShotsUseAFreeSourceOrCutTheFirst) {
    Advance(0.3);
    auto jump = Clip("jump", 100);  // one second long
    M::PlayAudioClipFree(jump, false);
    EXPECT_TRUE(sources_[0]->isPlaying());
    EXPECT_FLOAT_EQ(sources_[0]->pitch(), 1.0f);
    auto roll = Clip("roll", 100);
    M::PlayAudioClipFree(roll, false);
    EXPECT_EQ(sources_[1]->clip(), roll);
    auto crash = Clip("crash", 100);
    M::PlayAudioClipFree(crash, false);  // both busy
    EXPECT_EQ(sources_[0]->clip(), crash);
    EXPECT_EQ(sources_[1]->clip(), roll);

    // With effects off the call returns before touching a source, so the clip set earlier is still
    // there.
    M::volumeAction = 0;  // sound effects off
    M::PlayAudioClipFree(jump, false);
    EXPECT_EQ(sources_[0]->clip(), crash);
    M::volumeAction = 1;
    // With no coin sound loaded, an ordinary clip must still play at full volume and not at the
    // 0.3 used for coins.
    M::audioCoin = nullptr;
    // This is longer than the one-second clips, so the first source is free again for the next
    // call.
    Advance(1.5);
    M::PlayAudioClipFree(jump, false);
    EXPECT_FLOAT_EQ(sources_[0]->volume(), 1.0f);
}

// The first call adds a source to the object and later calls reuse it, so music changes without
// two tracks sounding together. A volume of 0 still sets up the looping source, just silently.
TEST_F(SoundTest, MusicLoopsOnTheGivenObjectAtTheMusicVolume) {
    auto* menu = vel::GameObject::Create("Menu");
    M::volumeBackground = 0;
    M::PlayAudioClipLoop(Clip("music", 100), menu);
    auto* source = menu->GetComponent<vel::AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->loop());
    EXPECT_FLOAT_EQ(source->volume(), 0.0f);
    M::volumeBackground = 1;
    M::PlayAudioClipLoop(Clip("music2", 100), menu);
    EXPECT_EQ(menu->GetComponents<vel::AudioSource>().size(), 1u);
    EXPECT_FLOAT_EQ(source->volume(), 1.0f);
    EXPECT_TRUE(source->isPlaying());
}

// The template's ItemAddHero lists, per hero code, the bone and the offsets to use.
// SetModelUseItem looks up the entry, finds the bone by name at any depth, and attaches a renamed
// copy there.
TEST_F(StateTest, PowerUpModelSitsOnTheHerosBone) {
    auto* hero = vel::GameObject::Create("Hero001");
    auto* hips = vel::GameObject::Create("Hips", &hero->transform());
    auto* foot = vel::GameObject::Create("FootL", &hips->transform());
    foot->transform().setLocalPosition({1, 2, 3});
    auto shoe = vel::GameObject::CreateTemplate("Shoe");
    shoe->transform().setLocalScale({2, 2, 2});
    auto* setup = shoe->AddComponent<ItemAddHero>();
    // The entry for another hero comes first, so the lookup has to match the code and cannot
    // simply take the first one.
    setup->setupItem.push_back({"002", "Hips", {}, {}, {1, 1, 1}});
    setup->setupItem.push_back({"001", "FootL", {0, 0.5f, 0}, {0, 90, 0}, {0.5f, 1, 2}});

    // A hero code without an entry yields null, and callers have to expect that.
    EXPECT_EQ(M::SetModelUseItem(hero, "007", shoe.get(), "ShoeLeft", true), nullptr);
    vel::GameObject* worn = M::SetModelUseItem(hero, "001", shoe.get(), "ShoeLeft", true);
    ASSERT_NE(worn, nullptr);
    EXPECT_EQ(worn->name(), "ShoeLeft");
    EXPECT_EQ(worn->parent(), foot);
    EXPECT_NEAR(worn->transform().localPosition().y, 0.5f, 1e-6f);
    EXPECT_NEAR(worn->transform().localEulerAngles().y, 90.0f, 1e-3f);
    // The entry's scale multiplies the template's own: 2 * 0.5 = 1 on x and 2 * 2 = 4 on z.
    // Position and rotation are relative to the bone, so the foot's own offset does not appear in
    // them.
    EXPECT_NEAR(worn->transform().localScale().x, 1.0f, 1e-6f);
    EXPECT_NEAR(worn->transform().localScale().z, 4.0f, 1e-6f);
    EXPECT_EQ(M::GetChildObject(hero, "ShoeLeft"), worn);

    EXPECT_EQ(M::HideModelUseItem(hero, "ShoeLeft"), worn);
    EXPECT_FALSE(worn->activeSelf());
    // Removal has to find the model although it was just hidden. One frame runs before the check,
    // since the object need not be gone within the call.
    M::RemoveModelUseItem(hero, "ShoeLeft");
    vel::Engine::Get().Frame(0.016);
    EXPECT_EQ(M::GetChildObject(hero, "ShoeLeft"), nullptr);
    EXPECT_EQ(M::HideModelUseItem(hero, "ShoeLeft"), nullptr);
}

TEST_F(StateTest, RenderersAndLayersFollowTheTree) {
    auto* root = vel::GameObject::Create("Board");
    auto* deck = vel::GameObject::Create("Deck", &root->transform());
    auto* glow = vel::GameObject::Create("Glow", &deck->transform());
    auto* wheel = vel::GameObject::Create("Wheel", &glow->transform());
    std::vector<vel::MeshRenderer*> r;
    for (auto* o : {root, deck, glow, wheel}) r.push_back(o->AddComponent<vel::MeshRenderer>());
    // The name list is an exception list that covers the named object alone: Glow keeps its
    // renderer on, while Wheel below it is switched off.
    M::SetAllRenderer(root, {"Glow"}, false);
    EXPECT_FALSE(r[0]->enabled());
    EXPECT_FALSE(r[1]->enabled());
    EXPECT_TRUE(r[2]->enabled());   // listed: left as it is
    EXPECT_FALSE(r[3]->enabled());  // its children still follow

    // A negative result means the name is unknown. Looking it up first reuses the layer if it has
    // already been defined.
    const int hero = vel::Layers::NameToLayer("QZR-Hero") >= 0
                         ? vel::Layers::NameToLayer("QZR-Hero")
                         : vel::Layers::Define("QZR-Hero");
    M::SetLayer(root, "QZR-Hero", false);
    EXPECT_EQ(root->layer(), hero);
    EXPECT_EQ(deck->layer(), 0);
    // With the last argument true the layer reaches every descendant, down to Wheel three levels
    // below; with false it stayed on the root.
    M::SetLayer(root, "QZR-Hero", true);
    EXPECT_EQ(wheel->layer(), hero);
    M::SetLayer(root, "No-Such-Layer", true);  // logged, nothing changes
    EXPECT_EQ(wheel->layer(), hero);
}

TEST_F(StateTest, FloatingPointEffectIsGoneAfterItsTime) {
    auto* canvas = vel::GameObject::Create("Canvas");
    auto effect = vel::GameObject::CreateTemplate("EffectAddPoint");
    auto label = vel::GameObject::CreateTemplate("TextXPoint");
    label->AddComponent<vel::Text>();
    // The label is found by its exact name later, so the copy is named explicitly.
    vel::Instantiate(*label, &effect->transform())->setName("TextXPoint");
    M::panelEffectAddPoint = effect.get();
    M::ShowPanelEffectAddPoint(2, {10, 20, 0}, canvas, 0.5f);
    ASSERT_EQ(canvas->children().size(), 1u);
    EXPECT_EQ(canvas->children()[0]->FindChild("TextXPoint")->GetComponent<vel::Text>()->text,
              "+2");
    EXPECT_NEAR(canvas->children()[0]->transform().position().x, 10.0f, 1e-5f);
    // Twenty frames of 0.05 s make one second, twice the 0.5 s the effect was given.
    for (int i = 0; i < 20; ++i) vel::Engine::Get().Frame(0.05);
    EXPECT_TRUE(canvas->children().empty());
}

// The holders hand their lists to Modules by sharing them, not by copying. The components are
// filled before the first frame because that frame runs their start-up, which also sets the
// waiting text and the frame rate.
TEST_F(StateTest, HoldersShareTheirListsWithTheGameState) {
    auto* holderObject = vel::GameObject::Create("ListResources");
    auto* resources = holderObject->AddComponent<ListResourcesGame>();
    resources->listMissions->emplace_back(nullptr, nullptr);
    resources->audioCoin = std::make_shared<vel::AudioClip>("coin", std::vector<int16_t>{}, 100);
    auto* wait = vel::GameObject::Create("TextWait")->AddComponent<vel::Text>();
    resources->textWaitAMoment = wait;
    *resources->listFontLangB = FontNames(11);
    M::indexLanguage = 1;
    int fps = 0;
    bool vsync = true;
    ListResourcesGame::applyFrameRate = [&](int f, bool v) { fps = f, vsync = v; };
    auto* characters = vel::GameObject::Create("ListCharacter")->AddComponent<ListCharacterUse>();
    auto* model = vel::GameObject::Create("Hero001");
    characters->listHeroUse->push_back(model);
    vel::Engine::Get().Frame(0.016);  // Awake and Start

    EXPECT_EQ(M::audioCoin, resources->audioCoin);
    EXPECT_EQ(wait->font, "font-1");  // font first, then the text
    EXPECT_EQ(wait->text, "Подождите немного...");
    EXPECT_EQ(fps, 60);
    EXPECT_FALSE(vsync);
    // Additions made after start-up show on the other side in both directions, which would fail if
    // either side held a copy.
    resources->listChallenge->emplace_back("A", nullptr);
    EXPECT_EQ(M::listChallenge->size(), 1u);
    M::listMissions->emplace_back(nullptr, nullptr);
    EXPECT_EQ(resources->listMissions->size(), 2u);
    EXPECT_EQ(M::listHeroUse->front(), model);
    EXPECT_EQ(AllLanguages::listIconLang, resources->listIconLang);
    // The callback refers to the local variables fps and vsync, so it must be cleared before they
    // go out of scope.
    ListResourcesGame::applyFrameRate = nullptr;

    // A copied holder gets lists of its own.
    auto copy = vel::Instantiate(*holderObject);
    copy->GetComponent<ListResourcesGame>()->listMissions->clear();
    EXPECT_EQ(resources->listMissions->size(), 2u);
}

}  // namespace
}  // namespace vel::test
