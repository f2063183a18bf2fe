// The game's scenes, its component types for scene files, and the state dump.
#include "game/Game.hpp"

#include "game/flow/CrackGlass.hpp"
#include "game/flow/DailyRunPage.hpp"
#include "game/flow/FlowComponents.hpp"
#include "game/flow/FlowHooks.hpp"
#include "game/flow/LoadController.hpp"
#include "game/flow/LoadDataGame.hpp"
#include "game/flow/PageMainGame.hpp"
#include "game/flow/RunEffectPanel.hpp"
#include "game/flow/RunScene.hpp"
#include "game/flow/RunSession.hpp"
#include "game/flow/ShownPanels.hpp"
#include "game/flow/TextLoading.hpp"
#include "game/flow/UiDump.hpp"
#include "game/localization/AllLanguages.hpp"
#include "game/localization/LanguageFlags.hpp"
#include "game/online/ButtonMultiplayerRanking.hpp"
#include "game/online/GetCountryPlayer.hpp"
#include "game/online/LoadListEnemy.hpp"
#include "game/online/MultiplayerRanking.hpp"
#include "game/online/NetworkMagnager.hpp"
#include "game/online/NewBehaviourScript.hpp"
#include "game/online/RaceComponents.hpp"
#include "game/online/RaceHooks.hpp"
#include "game/progression/ChallengeController.hpp"
#include "game/progression/DailyComponents.hpp"
#include "game/progression/DailyDialogs.hpp"
#include "game/progression/MissionsController.hpp"
#include "game/progression/ProgressionPages.hpp"
#include "game/runner/HeroController.hpp"
#include "game/runner/RunEffects.hpp"
#include "game/runner/RunnerComponents.hpp"
#include "game/runner/RunnerHooks.hpp"
#include "game/services/AdChooser.hpp"
#include "game/services/AdNetworks.hpp"
#include "game/services/ServicesPages.hpp"
#include "game/state/FlashGuard.hpp"
#include "game/state/KeyBindings.hpp"
#include "game/state/ListCharacterUse.hpp"
#include "game/state/ListResourcesGame.hpp"
#include "game/state/Modules.hpp"
#include "game/state/SoundCaptions.hpp"
#include "game/state/StateHooks.hpp"
#include "game/track/BarrierInformation.hpp"
#include "game/track/ItemInformation.hpp"
#include "game/track/MoveToMagnet.hpp"
#include "game/track/TerrainController.hpp"
#include "game/track/TrackComponents.hpp"
#include "platform/anim/AnimComponents.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/audio/SoundBank.hpp"
#include "platform/core/ComponentFields.hpp"
#include "platform/core/Scene.hpp"
#include "platform/core/SceneData.hpp"
#include "platform/core/Time.hpp"
#include "platform/input/Input.hpp"
#include "platform/io/Browser.hpp"
#include "platform/io/Device.hpp"
#include "platform/io/Log.hpp"
#include "platform/io/Settings.hpp"
#include "platform/notify/Desktop.hpp"
#include "platform/notify/Notifications.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/render/RenderComponents.hpp"
#include "platform/render/Showcase.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/ShowcaseUi.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiComponents.hpp"
#include "platform/ui/UiSystem.hpp"

#include <algorithm>

namespace vel {
namespace {

using vel::FieldReader;

// The 25 clips are made from the sound recipes, by their field names.
void ReadGameSounds(ListResourcesGame& c, const FieldReader& r) {
    // The path is relative to the data folder, with a default for scene files that name no recipe
    // file.
    const std::string sounds = r.String("sounds", "audio/sounds.json");
    vel::SoundBank bank;
    // The bank exists only during this call; what stays afterwards is the clips handed to the
    // component and the two group gains.
    if (!bank.LoadFile(vel::DataDir() / sounds)) r.Fail("sounds", bank.lastError());
    // The gains belong to the music and effects groups as a whole and not to this component, so
    // they also apply to sources created elsewhere in those groups.
    vel::AudioSource::SetGroupGain(vel::AudioSource::Group::music, bank.musicGain());
    vel::AudioSource::SetGroupGain(vel::AudioSource::Group::effects, bank.effectsGain());
// VELMORA_GAME_CLIPS applies this macro to each clip name. The name serves both as the field and,
// through #name, as the key in the bank, so a field and its recipe must be spelled the same.
// Renaming one without the other breaks the pairing.
#define VELMORA_TAKE_CLIP(name) c.name = bank.Get(#name);
    VELMORA_GAME_CLIPS(VELMORA_TAKE_CLIP)
#undef VELMORA_TAKE_CLIP
}

// The one-shot pool: sources on child objects of the holder.
void ReadAudioSources(ListResourcesGame& c, const FieldReader& r) {
    const int count = r.Int("audioSourceCount", 6);
    // Checked before the loop, so the count is judged before any object is created.
    if (count < 1 || count > 32) r.Fail("audioSourceCount", "expected 1 to 32 sources");
    for (int i = 0; i < count; ++i) {
        // Each source gets an object of its own under the holder. With the default count of 6 they
        // are named AudioSource0 to AudioSource5.
        auto* g = vel::GameObject::Create("AudioSource" + std::to_string(i), &c.transform());
        c.audioSource->push_back(g->AddComponent<vel::AudioSource>());
    }
}

// Fonts and flags of the eleven languages, in table order.
vel::Field<ListResourcesGame> LanguageFonts(const char* key,
                                            SharedList<FontName> ListResourcesGame::*member) {
    // The reader runs after this function has returned, so key and member are captured by value.
    // key is still only a pointer to its characters, so callers must pass a string that lives on,
    // such as a literal.
    return vel::Custom<ListResourcesGame>(
        key, [key, member](ListResourcesGame& c, const FieldReader& r) {
            // An empty list passes the check and leaves the font list empty; any other length has
            // to match the language count, because fonts are found by the language's index.
            const std::vector<std::string> fonts = r.Strings(key);
            if (!fonts.empty() && fonts.size() != AllLanguages::kLanguageCount)
                r.Fail(key, "expected one font per language (11)");
            (c.*member)->assign(fonts.begin(), fonts.end());
        });
}

void ReadLanguageFlags(ListResourcesGame& c, const FieldReader& r) {
    // Without the field the icon list is left as it was, and nothing is drawn.
    if (!r.Has("flags")) return;
    std::string error;
    auto flags = LanguageFlags::Draw(vel::DataDir() / r.String("flags", ""), error);
    if (!error.empty()) r.Fail("flags", error);
    // Replaces the contents of the list the component already holds, so that list must exist by
    // the time the fields are read.
    c.listIconLang->assign(flags.begin(), flags.end());
}

// Joins the type names used in scene files to the C++ components. Fields takes pairs of a member
// and its key in the file, so the strings here are part of the file format: changing one means
// changing the scene files that use it. Custom entries hand a key to one of the reader functions
// above when a plain member is not enough.
void RegisterComponents() {
    vel::ComponentTypes::Register<LoadDataGame>(
        "LoadDataGame", vel::Fields<LoadDataGame>(&LoadDataGame::listResources, "listResources"));
    vel::ComponentTypes::Register<LoadController>(
        "LoadController",
        vel::Fields<LoadController>(
            &LoadController::nameSceneLoad, "nameSceneLoad", &LoadController::poolTerrains,
            "poolTerrains", &LoadController::poolOthers, "poolOthers", &LoadController::imgProgress,
            "imgProgress", &LoadController::colorStart, "colorStart", &LoadController::colorEnd,
            "colorEnd", &LoadController::effectPanel, "effectPanel"));
    vel::ComponentTypes::Register<RunEffectPanel>(
        "RunEffectPanel", vel::Fields<RunEffectPanel>(&RunEffectPanel::startOpen, "startOpen",
                                                      &RunEffectPanel::timeRun, "timeRun"));
    vel::ComponentTypes::Register<TextLoading>(
        "TextLoading", vel::Fields<TextLoading>(&TextLoading::textLoading, "textLoading",
                                                &TextLoading::originText, "originText"));
    vel::ComponentTypes::Register<ListResourcesGame>(
        "ListResourcesGame",
        vel::Fields<ListResourcesGame>(
            vel::Custom<ListResourcesGame>("sounds", ReadGameSounds),
            vel::Custom<ListResourcesGame>("audioSourceCount", ReadAudioSources),
            &ListResourcesGame::textWaitAMoment, "textWaitAMoment",
            LanguageFonts("listFontLangA", &ListResourcesGame::listFontLangA),
            LanguageFonts("listFontLangB", &ListResourcesGame::listFontLangB),
            vel::Custom<ListResourcesGame>("flags", ReadLanguageFlags))
            // The drawn icons by name: the item, bonus and mission lists and the single icons.
            .Then([](ListResourcesGame& c, const FieldReader& r) { c.ReadIcons(r); }));
    // The types registered with nullptr have no field reader, so a scene file can place them but
    // has no values to set on them.
    vel::ComponentTypes::Register<ListCharacterUse>("ListCharacterUse", nullptr);
    vel::ComponentTypes::Register<GetCountryPlayer>("GetCountryPlayer", nullptr);
    vel::ComponentTypes::Register<NewBehaviourScript>("NewBehaviourScript", nullptr);
    vel::ComponentTypes::Register<LoadListEnemy>("LoadListEnemy", nullptr);
    vel::ComponentTypes::Register<MultiplayerRanking>("MultiplayerRanking", nullptr);
    vel::ComponentTypes::Register<ShownPanel>("ShownPanel", nullptr);
}

// A scene is one data file under data/scenes/.
void RegisterSceneFile(const std::string& name, const std::string& file) {
    // Runs when the scene is loaded, long after this function has returned, so both strings are
    // captured by value. A DataError is logged with the scene's name and goes no further; other
    // exceptions pass through to the code that loads the scene.
    vel::SceneManager::Register(name, [name, file](vel::Scene&) {
        try {
            vel::SceneReader::Load(vel::DataDir() / "scenes" / file);
        } catch (const vel::DataError& e) {
            vel::log::Error("Scene", "scene {} not loaded: {}", name, e.what());
        }
    });
}

// Barriers and items on show from 10 units behind the hero to 60 ahead, nearest first.
vel::Json DumpNear() {
    // Goes through the track segments on show and collects the barriers and items under each. The
    // window is fixed in world z and both ends are excluded: the hero's own position is not read,
    // so the distances hold as long as the hero stays near z 0.
    vel::Json barriers = vel::Json::array(), items = vel::Json::array();
    TerrainController* track = TerrainController::current();
    // Without a track the result is an empty object, not one with two empty arrays, so a path such
    // as near.items finds nothing then.
    if (!track) return vel::Json::object();
    auto near = [](const vel::GameObject& g) {
        const float z = g.transform().position().z;
        // activeInHierarchy also leaves out objects whose own flag is on but whose parent is
        // switched off.
        return g.activeInHierarchy() && z > -10.0f && z < 60.0f;
    };
    // World coordinates in the order x, y, z; the sort below relies on z being at index 2.
    auto pos = [](const vel::GameObject& g) {
        const glm::vec3 p = g.transform().position();
        return vel::Json::array({p.x, p.y, p.z});
    };
    for (vel::GameObject* seg : track->listShowTerrain) {
        // Declared inside the loop so that each segment starts with an empty list and no barrier
        // is reported twice through leftovers.
        std::vector<BarrierInformation*> bs;
        seg->GetComponentsInChildren(bs);
        for (BarrierInformation* b : bs) {
            if (!near(b->gameObject())) continue;
            // The type is written as its enum number, so reordering the enum changes what scripts
            // compare against.
            barriers.push_back({{"name", b->gameObject().name()},
                                {"type", static_cast<int>(b->typeBarrier)},
                                {"position", pos(b->gameObject())}});
        }
        std::vector<ItemInformation*> is;
        seg->GetComponentsInChildren(is);
        for (ItemInformation* i : is) {
            if (!near(i->gameObject())) continue;
            items.push_back({{"name", i->gameObject().name()},
                             {"type", static_cast<int>(i->typeItem)},
                             {"position", pos(i->gameObject())}});
            // Only challenge items carry a letter. back() is the entry pushed just above, so this
            // line has to follow the push.
            if (i->typeItem == TypeItems::challenge) items.back()["letter"] = i->valueText;
        }
    }
    // Orders by z itself and not by distance: something at -5, behind the hero, comes before
    // something at 3. Entries with equal z may come out in either order, as std::sort is not
    // stable.
    auto byZ = [](const vel::Json& a, const vel::Json& b) {
        return a["position"][2].get<float>() < b["position"][2].get<float>();
    };
    std::sort(barriers.begin(), barriers.end(), byZ);
    std::sort(items.begin(), items.end(), byZ);
    return {{"barriers", barriers}, {"items", items}};
}

// The race reaches the menu page and the hero through these.
void ConnectRaceHooks() {
    // The hooks look up the page or hero at each call instead of keeping a pointer, because these
    // objects come and go with their scenes. When the page or hero is absent, the call does
    // nothing.
    RaceHooks::clickPlayGame = [] {
        if (auto* page = PageMainGame::instance()) page->ClickPlayGame(true);
    };
    // The page can exist without a pause button, so both are tested before the button is touched.
    RaceHooks::showPauseButton = [](bool shown) {
        if (auto* page = PageMainGame::instance(); page && page->buttonPause) {
            page->buttonPause->SetActive(shown);
        }
    };
    RaceHooks::resetGame = [] {
        if (auto* page = PageMainGame::instance()) page->ResetGame(false);
    };
    RaceHooks::stopHero = [] {
        // The character may be unset, and the object may lack a HeroController; either way there
        // is nothing to stop.
        if (!Modules::mainCharacter) return;
        if (auto* hero = Modules::mainCharacter->GetComponent<HeroController>())
            hero->SetStopGame();
    };
    RaceHooks::countMenuDialog = [](vel::GameObject* dialog) {
        // Only fills an empty slot: when the page already has a network box, a second dialog does
        // not replace it.
        if (PageMainGame* page = PageMainGame::instance(); page && !page->networkBox)
            page->networkBox = dialog;
    };
    // This hook goes the other way, from the runner to the race, and does nothing when no race is
    // there to cancel.
    RunnerHooks::leaveRace = [] {
        if (auto* race = NetworkMagnager::Current()) race->CancelRoom();
    };
}

// The folders below reach the ones above through the hooks they declare. These are
// filled in before main, so that every program linking the game (the app, the tests,
// the fuzz and bench targets) has its folders joined as in play, whether or not it
// registers the components. The race's hooks are set with the components, above.
[[maybe_unused]] const bool kLayersJoined = [] {
    // The language table, for the game-wide state.
    StateHooks::loadLanguages = [] {
        // The guard lets callers ask for the table as often as they like without loading it again.
        if (!AllLanguages::loaded()) AllLanguages::Load();
    };
    StateHooks::languageIndex = [](const std::string& code) {
        return AllLanguages::IndexOfCode(code);
    };
    StateHooks::languageSupported = [](int index) { return AllLanguages::IsSupported(index); };
    StateHooks::languageCode = [](int index) { return AllLanguages::CodeOf(index); };
    // The device reports its language by name, such as English, while the game works with codes,
    // so the name is converted on the way.
    StateHooks::deviceLanguageCode = [] {
        return GetCountryPlayer::ToCountryCode(vel::Device::SystemLanguage());
    };
    // An unknown key gives an empty string, so callers need no null check but can't tell a missing
    // text from an empty one.
    StateHooks::text = [](const std::string& key) {
        const AllLanguages::Texts* texts = AllLanguages::Find(key);
        return texts ? AllLanguages::Get(*texts) : std::string();
    };
    StateHooks::captionFont = [] { return AllLanguages::FontA(); };
    StateHooks::shareLanguageResources = [](const SharedList<SpritePtr>& flags,
                                            const SharedList<FontName>& captionFonts,
                                            const SharedList<FontName>& bodyFonts) {
        AllLanguages::listIconLang = flags;
        AllLanguages::listFontLangA = captionFonts;
        AllLanguages::listFontLangB = bodyFonts;
    };
    // The run's scene, for the game-wide state.
    StateHooks::resetRunScene = &RunScene::ResetScene;
    // These hooks need no lambda because the scene's functions fit as they are; changing a
    // signature there means changing the hook's type as well.
    StateHooks::lockHeadStart = &RunScene::LockHeadStart;
    StateHooks::rebornInstance = &RunScene::RebornInstance;
    StateHooks::showBonusRoadBanner = &RunScene::ShowBonusRoadBanner;
    StateHooks::showWinLoseBanner = &RunScene::ShowWinLoseBanner;
    StateHooks::recreateBuyButtons = &RunScene::RecreateBuyButtons;
    // The day's mission and word, for the menu.
    FlowHooks::dailyStartShowMessage = [](bool updateLanguages) {
        // Mission and challenge are tested separately, so one still shows its message when the
        // other is not in the scene.
        if (auto* missions = MissionsController::Current())
            missions->StartShowMessage(updateLanguages);
        if (auto* challenge = ChallengeController::Current())
            challenge->StartShowMessage(updateLanguages);
    };
    FlowHooks::missionsUpdateLanguage = [] {
        if (auto* missions = MissionsController::Current()) missions->UpdateLanguage();
    };
    FlowHooks::challengeUpdateLanguage = [] {
        if (auto* challenge = ChallengeController::Current()) challenge->UpdateLanguage();
    };
    // The value has no use of its own: initializing the constant is what makes the lambda run. The
    // order of such initializers across source files is not fixed, so no other file's static
    // initializer may count on the hooks being set.
    return true;
}();

}  // namespace

// Sets up the settings, then the language table, the component types, the race and ad connections,
// and last the scene names. The static flag turns later calls into no-ops, so an app and its tests
// may both call this without registering anything twice.
void RegisterGame() {
    static bool done = false;
    if (done) return;
    done = true;
    Modules::ApplySettings();
    // A missing table is logged and setup goes on, so the game still starts.
    if (!AllLanguages::Load())
        vel::log::Error("Game", "language table missing; texts fall back to keys");
    vel::RegisterRenderComponents();
    vel::RegisterAnimComponents();
    vel::RegisterUiComponents();
    vel::RegisterShowcaseScene();
    vel::RegisterShowcaseUi();
    RegisterComponents();
    RegisterTrackComponents();
    RegisterRunnerComponents();
    RegisterFlowComponents();
    RegisterRaceComponents();
    RegisterProgressionComponents();
    RegisterDailyComponents();
    RegisterServicesComponents();
    ConnectRaceHooks();
    AdChooser::Connect();
    // Registering stores only the name and file; the file is opened when the scene is loaded. The
    // first name must stay equal to what FirstScene returns.
    RegisterSceneFile("Loading", "loading.json");
    RegisterSceneFile("Play", "play.json");
}

std::string FirstScene() {
    return "Loading";
}

// Particle effects on show: by object name, whether it still emits and how many
// particles are alive (sparks and bursts show up here while they play).
static vel::Json DumpEffects() {
    // The object is keyed by game object name, so of two effects with the same name only the later
    // one in the list appears.
    vel::Json j = vel::Json::object();
    for (vel::ParticleSystem* ps : vel::ParticleSystem::All()) {
        if (!ps->gameObject().activeInHierarchy()) continue;
        // An effect that has stopped stays in the dump until its last particle is gone; it is left
        // out once it neither plays nor has particles.
        if (!ps->isPlaying() && ps->particleCount() == 0) continue;
        const glm::vec3 p = ps->transform().position();
        j[ps->gameObject().name()] = {{"emitting", ps->isEmitting()},
                                      {"particles", ps->particleCount()},
                                      {"position", {p.x, p.y, p.z}}};
    }
    return j;
}

// Gathers the whole state into one object by asking each part of the game for its own piece. The
// keys are what until expressions address: hero.lane looks up "hero" here and then "lane" in the
// result of DumpHero. Renaming a key therefore breaks the scripts that wait on it.
vel::Json DumpState() {
    vel::Json j;
    j["t"] = vel::Time::timeAsDouble();
    j["frame"] = vel::Time::frameCount();
    j["scene"] = vel::SceneManager::active().name();
    j["modules"] = Modules::DumpFields();
    j["shown"] = ShownPanels::Names();
    j["texts"] = ShownPanels::Texts();
    j["browser"] = vel::Browser::lastUrl();
    // The flags say whether a group can be heard, the reverse of GroupMuted: a muted music group
    // gives "music": false. The gains are reported separately and do not depend on the muting
    // here.
    j["mixer"] = {{"music", !vel::AudioSource::GroupMuted(vel::AudioSource::Group::music)},
                  {"effects", !vel::AudioSource::GroupMuted(vel::AudioSource::Group::effects)},
                  {"musicGain", vel::AudioSource::GroupGain(vel::AudioSource::Group::music)},
                  {"effectsGain", vel::AudioSource::GroupGain(vel::AudioSource::Group::effects)}};
    j["hero"] = DumpHero();
    j["track"] = DumpTrack();
    j["near"] = DumpNear();
    j["daily"] = DailyDialogs::Dump();
    j["ranking"] = ButtonMultiplayerRanking::Dump();
    j["chaser"] = DumpChaser();
    // During a run the step count comes from the live counter; otherwise it is the number kept in
    // the current run's record. Mode and seed are taken from that record in both cases.
    j["run"] = {
        {"running", RunSession::running()},
        {"frame", RunSession::frame()},
        {"steps", RunSession::running() ? RunSession::steps() : RunSession::current().steps},
        {"mode", RunSession::current().mode},
        {"seed", RunSession::current().seed},
        {"daily", RunSession::daily()},
        {"dailyPost", DailyRunPage::postState},
        {"replaying", RunSession::replaying()},
        {"ghost", RunSession::GhostDump()}};
    j["camera"] = DumpCamera();
    j["worn"] = DumpWorn();
    j["magnet"] = DumpMagnet();
    j["ui"] = DumpUi();
    j["effects"] = DumpEffects();
    j["juice"] = RunEffects::Dump();
    // Adds to the object assigned on the line before. In the reverse order that assignment would
    // replace the object and drop the crack entry.
    j["juice"]["crack"] = CrackGlass::DumpShown();
    j["captions"] = SoundCaptions::Dump();
    j["flashes"] = FlashGuard::Dump();
    j["ads"] = AdNetworks::Dump();
    // Stays null when no notification with id 1 is pending. The key is written either way, so a
    // script can compare reminder with null.
    vel::Json reminder = nullptr;
    if (auto p = vel::notify::PendingOf(1))
        reminder = {{"delay", p->delaySeconds},
                    {"interval", p->intervalSeconds},
                    {"title", p->notification.title},
                    {"text", p->notification.text}};
    j["reminder"] = reminder;
    j["share"] = {{"clipboard", vel::desktop::LastClipboardText()},
                  {"url", vel::desktop::LastUrl()}};
    // Both stay null unless a UI system exists and something has the focus, so the name and its
    // rectangle are always set together.
    vel::Json focus = nullptr, focusRect = nullptr;
    if (auto* ui = vel::UiSystem::instance(); ui && !ui->focus().focusedName().empty()) {
        focus = ui->focus().focusedName();
        const glm::vec2 lo = ui->focus().focusMin(), hi = ui->focus().focusMax();
        // Four numbers: the lower corner's x and y, then the upper corner's x and y.
        focusRect = {lo.x, lo.y, hi.x, hi.y};
    }
    j["input"] = {{"device", vel::Input::DeviceName(vel::Input::lastDevice())},
                  {"focus", focus},
                  {"focusRect", focusRect},
                  {"steering", vel::Input::steering()},
                  {"bindings", KeyBindings::Text()}};
    // relaxed is the setting, stored as a number where 1 means on; relaxedRun is a separate flag,
    // so the two can differ in one dump.
    j["settings"] = {{"relaxed", Modules::relaxedPace == 1}, {"relaxedRun", Modules::runRelaxed}};
    return j;
}

// Passes the quit on to the menu page; when no page exists there is nothing to do.
void OnLeaveGame() {
    if (auto* page = PageMainGame::instance()) page->OnApplicationQuit();
}

// Only the state in Modules goes back to its defaults. Component types, scenes and hooks stay
// registered, so RegisterGame need not run again.
void ResetGameState() {
    Modules::ResetToDefaults();
}

}  // namespace vel
