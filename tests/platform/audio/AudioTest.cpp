// The sound bank on the real recipes, its errors, and sources on the silent device.
#include "platform/audio/AudioDevice.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/audio/SoundBank.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vel {
namespace {

// Checks that the sound bank turns JSON recipes into clips, that bad recipes are refused with file
// and path, and that audio sources keep time with no sound device open. A bank has to load before
// Get can return clips; a failed load returns false and leaves its message in lastError. The
// source tests skip the bank and build clips from raw samples. They move time by running engine
// frames, so nothing waits for the wall clock.
const char* kGameClips[] = {
    "audioBackgrond",   "audioRoadBonus",   "audioButton",      "audioTapPlay",    "audioOpenBox",
    "audioSwipeMove",   "audioSwipeUp",     "audioSwipeDown",   "audioUpSkis",     "audioCollider",
    "audioColliderDie", "audioSurprise",    "audioShowMessage", "audioRocket",     "audioCable",
    "audioTrapoline",   "audioBrokenGlass", "audioParReborn",   "audioParColSkis", "audioBonusText",
    "audioEatBonusBox", "audioPoStart",     "audioPoNear",      "audioPoFar",      "audioCoin"};

// Built from the source directory fixed at compile time, so the tests do not depend on the working
// directory.
std::string SoundsFile() {
    return std::string(VELMORA_SOURCE_DIR) + "/data/audio/sounds.json";
}

// Samples are widened to int before abs, because the magnitude of -32768 does not fit in 16 bits.
// A clip without samples gives 0.
int Peak(const AudioClip& c) {
    int peak = 0;
    for (int16_t s : c.samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

TEST(SoundBank, MakesEveryGameClipFromTheRealRecipes) {
    SoundBank bank;
    ASSERT_TRUE(bank.LoadFile(SoundsFile())) << bank.lastError();
    for (const char* name : kGameClips) {
        AudioClipPtr clip = bank.Get(name);
        // Stops at a missing name, since the checks below dereference the clip. The name must
        // match its key in the sounds file letter for letter.
        ASSERT_TRUE(clip) << name;
        EXPECT_GT(clip->length(), 0.03f) << name;
        EXPECT_LT(clip->length(), 20.0f) << name;
        // 3000 is about 9 percent of the 16-bit full scale of 32767.
        EXPECT_GT(Peak(*clip), 3000) << name << " is nearly silent";
    }
    EXPECT_GE(bank.Get("audioBackgrond")->length(), 3.0f) << "the menu music is a few seconds";
    EXPECT_LT(bank.Get("audioCoin")->length(), 0.5f) << "a coin is a blip";
    // An unknown name gives null rather than an error, so callers have to check the result.
    EXPECT_EQ(bank.Get("nope"), nullptr);
    // The run's juice sounds beside the game's own clips.
    for (const char* name : {"audioLandDust", "audioSparksSkis"}) {
        ASSERT_TRUE(bank.Get(name)) << name;
        EXPECT_GT(Peak(*bank.Get(name)), 3000) << name << " is nearly silent";
    }
    EXPECT_GT(bank.effectsGain(), bank.musicGain() * 2) << "the game's sounds sit above the music";
}

TEST(SoundBank, SynthesisIsRepeatable) {
    // Two separate banks, so equal samples cannot come from one cached clip. Any randomness in the
    // synthesis has to start from the same state for each bank.
    SoundBank a, b;
    ASSERT_TRUE(a.LoadFile(SoundsFile()));
    ASSERT_TRUE(b.LoadFile(SoundsFile()));
    EXPECT_EQ(a.Get("audioSwipeMove")->samples(), b.Get("audioSwipeMove")->samples());
}

TEST(SoundBank, ErrorsNameTheFileAndThePath) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // The misspelled words "sqare", "frq" and "musik" are the faults under test, so correcting
    // them would break the cases. In notes[1] the index counts notes within the string: "C5:1" is
    // 0 and "H2" is 1.
    const Case cases[] = {
        {R"({"sounds": {"x": {"layers": [{"wave": "sqare", "duration": 1}]}}})",
         "t.json: sounds.x.layers[0].wave: unknown wave 'sqare'"},
        {R"({"sounds": {"x": {"layers": [{"wave": "sine"}]}}})",
         "t.json: sounds.x.layers[0].duration: missing"},
        {R"({"sounds": {"x": {"layers": [{"wave": "sine", "duration": 1, "gain": 3}]}}})",
         "t.json: sounds.x.layers[0].gain: 3 is outside 0..1"},
        {R"({"sounds": {"x": {"layers": [{"wave": "sine", "notes": "C5:1 H2"}]}}})",
         "t.json: sounds.x.layers[0].notes[1]: bad note 'H2'"},
        {R"({"sounds": {"x": {"layers": [{"wave": "sine", "duration": 1, "frq": 2}]}}})",
         "t.json: sounds.x.layers[0].frq: unknown field"},
        {R"({"sounds": {"x": {"layers": []}}})",
         "t.json: sounds.x.layers: expected a non-empty list"},
        {R"({"sounds": [1]})", "t.json: sounds: expected an object"},
        {R"({"mix": {"music": 2}, "sounds": {}})", "t.json: mix.music: 2 is outside 0..1"},
        {R"({"mix": {"musik": 1}, "sounds": {}})", "t.json: mix.musik: unknown field"},
        {R"({"sounds": )", "t.json: not valid JSON"},
    };
    for (const Case& c : cases) {
        SoundBank bank;
        EXPECT_FALSE(bank.LoadText(c.text, "t.json"));
        EXPECT_NE(bank.lastError().find(c.expected), std::string::npos)
            << c.text << "\n  gave: " << bank.lastError();
    }
    SoundBank bank;
    // The path of a file that cannot be opened must also appear in the message.
    EXPECT_FALSE(bank.LoadFile("/nonexistent/sounds.json"));
    EXPECT_NE(bank.lastError().find("/nonexistent/sounds.json"), std::string::npos);
}

TEST(SoundBank, NotesAndMelodyLength) {
    EXPECT_FLOAT_EQ(SoundBank::NoteFrequency("A4"), 440.0f);
    // C5 lies three semitones above A4: 440 x 2^(3/12) = 523.25.
    EXPECT_NEAR(SoundBank::NoteFrequency("C5"), 523.25f, 0.01f);
    EXPECT_NEAR(SoundBank::NoteFrequency("Bb3"), SoundBank::NoteFrequency("A#3"), 1e-3f);
    // A rest is a valid note with frequency 0, while a bad name gives a negative value. Callers
    // must therefore test for below zero, not for zero.
    EXPECT_EQ(SoundBank::NoteFrequency("R"), 0.0f);
    EXPECT_LT(SoundBank::NoteFrequency("X4"), 0.0f);
    SoundBank bank;
    // 4 beats at 120 bpm, played twice: 4 seconds.
    ASSERT_TRUE(bank.LoadText(
        R"({"sampleRate": 8000, "sounds": {"m": {"tempo": 120, "repeat": 2,
            "layers": [{"wave": "square", "notes": "C4:1 R:1 E4:2"}]}}})",
        "m.json"));
    // 1 + 1 + 2 beats at half a second each make 2 s, and the repeat doubles that to 4 s. Leaving
    // out the rest would give 3 s.
    EXPECT_NEAR(bank.Get("m")->length(), 4.0f, 1e-3f);
}

class NullDeviceSource : public ::testing::Test {
  protected:
    void SetUp() override {
        // With an open device the sources could play real sound and the timing below would not be
        // that of the silent path.
        ASSERT_FALSE(AudioDevice::isOpen()) << "tests never open a sound device";
        Engine::Get().Reset();
    }
    void TearDown() override { Engine::Get().Reset(); }
    // Rounds to whole frames at 60 per second: 0.25 s is 15 frames and 0.3 s is 18. Plain
    // truncation could lose a frame when the product lands just below a whole number.
    static void Seconds(double s) {
        for (int i = 0; i < static_cast<int>(std::lround(s * 60)); ++i)
            Engine::Get().Frame(1.0 / 60);
    }
};

TEST_F(NullDeviceSource, PlaysForTheClipLengthInRealTime) {
    // 11025 samples at 22050 per second last 0.5 s.
    auto clip = std::make_shared<AudioClip>("half", std::vector<int16_t>(11025, 100), 22050);
    GameObject* o = GameObject::Create("pool");
    // Two sources on one object share the clip but must keep separate play positions.
    AudioSource* a = o->AddComponent<AudioSource>();
    AudioSource* b = o->AddComponent<AudioSource>();
    a->setClip(clip);
    b->setClip(clip);
    a->Play();
    EXPECT_TRUE(a->isPlaying());
    EXPECT_FALSE(b->isPlaying()) << "the next free source of the pool";
    Seconds(0.25);
    b->Play();
    // a has now played 0.25 + 0.3 = 0.55 s and is done, while b has played only 0.3 s.
    Seconds(0.3);
    EXPECT_FALSE(a->isPlaying()) << "0.55 s > 0.5 s clip";
    EXPECT_TRUE(b->isPlaying());
    // Real time runs on at time scale 0 (a paused game still finishes its sounds).
    Engine::Get().Frame(0.0);
    Time::setTimeScale(0);
    // b reaches 0.6 s here. If sources followed the scaled game time, it would stay at 0.3 s and
    // still be playing.
    Seconds(0.3);
    EXPECT_FALSE(b->isPlaying());
    Time::setTimeScale(1);

    // At pitch 2 the 0.5 s clip takes 0.25 s, so it ends within the 0.3 s. The source had already
    // finished once, so Play must also start it from the beginning again.
    a->setPitch(2.0f);
    a->Play();
    Seconds(0.3);
    EXPECT_FALSE(a->isPlaying()) << "double pitch halves the length";
}

TEST_F(NullDeviceSource, LoopsUntilStoppedOrDisabled) {
    // 2205 samples last 0.1 s, so one second covers about ten rounds. The zero samples do not
    // matter, as only the play state is checked.
    auto clip = std::make_shared<AudioClip>("music", std::vector<int16_t>(2205, 0), 22050);
    GameObject* o = GameObject::Create("music");
    AudioSource* s = o->AddComponent<AudioSource>();
    s->setClip(clip);
    s->setLoop(true);
    s->Play();
    Seconds(1);
    EXPECT_TRUE(s->isPlaying());
    // Stopping takes effect at once, with no frame in between.
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    // Deactivating the object must stop the source at once as well, although Stop is not called on
    // it.
    o->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    // This source belongs to no object and has no clip, so Play must cope with both being absent.
    AudioSource silent;
    silent.Play();  // no clip: nothing happens
    EXPECT_FALSE(silent.isPlaying());
}

}  // namespace
}  // namespace vel
