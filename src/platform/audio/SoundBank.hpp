// The game's sounds, synthesized at start from small recipes in data/audio/sounds.json.
#pragma once

#include "platform/audio/AudioClip.hpp"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vel {

enum class Waveform { Sine, Square, Triangle, Saw, Noise };

// One voice of a sound: an oscillator or noise with an envelope, an optional pitch
// sweep (or a melody) and, for noise, a sweeping low-pass filter.
struct SoundLayer {
    Waveform wave = Waveform::Sine;
    float start = 0;     // seconds from the start of the sound
    float duration = 0;  // seconds; a melody's length comes from its notes
    float freq = 440;    // Hz at the start
    float freqEnd = 0;   // Hz at the end (exponential sweep); 0 = no sweep
    float gain = 0.5f;
    float duty = 0.5f;                                               // square wave
    float attack = 0.005f, decay = 0, sustain = 1, release = 0.02f;  // seconds / level
    float vibratoRate = 0, vibratoDepth = 0;  // Hz, fraction of the frequency
    float cutoff = 0, cutoffEnd = 0;          // noise low-pass in Hz; 0 = unfiltered
    // A melody: (frequency Hz or 0 for a rest, beats) in order; uses the sound's tempo.
    std::vector<std::pair<float, float>> notes;
};

struct SoundRecipe {
    std::string name;
    float volume = 1;
    float tempo = 120;  // beats per minute, for melodies
    int repeat = 1;     // the whole sound this many times in a row (music loops)
    std::vector<SoundLayer> layers;
};

class SoundBank {
  public:
    // Reads and synthesizes every recipe of the file. On failure nothing is kept, the
    // error (file and path inside it) is logged and kept in lastError().
    [[nodiscard]] bool LoadFile(const std::filesystem::path& file);
    // The same from text already read; `source` names it in errors.
    [[nodiscard]] bool LoadText(const std::string& text, const std::string& source);
    [[nodiscard]] const std::string& lastError() const { return error_; }

    // The clip of that name; null (and a log line) when the bank has none.
    [[nodiscard]] AudioClipPtr Get(const std::string& name) const;
    [[nodiscard]] bool Has(const std::string& name) const { return clips_.count(name) > 0; }
    [[nodiscard]] std::vector<std::string> names() const;
    [[nodiscard]] int sampleRate() const { return sampleRate_; }
    // The mix of the file ("mix": {"music": 0.3, "effects": 1}): each group's gain.
    [[nodiscard]] float musicGain() const { return musicGain_; }
    [[nodiscard]] float effectsGain() const { return effectsGain_; }

    // Renders a recipe to 16-bit mono samples. Deterministic: noise comes from a fixed
    // seed per layer, so a sound is the same on every start.
    [[nodiscard]] static std::vector<int16_t> Synthesize(const SoundRecipe& recipe, int sampleRate);
    // Nobody will hear the clips (a replay checked for its score): they are made silent,
    // of the same lengths, without rendering a tone.
    static void SetSilent(bool silent);
    // "A4" → 440, "C#5", "Bb3"; "R" is a rest (0). Negative when the text is no note.
    [[nodiscard]] static float NoteFrequency(const std::string& note);

  private:
    std::map<std::string, AudioClipPtr> clips_;
    int sampleRate_ = 22050;
    float musicGain_ = 1.0f, effectsGain_ = 1.0f;
    std::string error_;
};

}  // namespace vel
