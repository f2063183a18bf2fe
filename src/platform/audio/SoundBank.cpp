// Recipe parsing with file-and-path errors, and the little synthesizer behind it.
#include "platform/audio/SoundBank.hpp"

#include "platform/io/Json.hpp"
#include "platform/io/Log.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <set>
#include <sstream>

namespace vel {
namespace {

// Thrown only inside this file while parsing; LoadText turns it into an error text.
struct RecipeError {
    // The path is a dotted place in the document, such as sounds.beep.layers[0].freq.
    std::string path, message;
};

// Both limits are allowed values. The fallback is returned without a range check, so a caller may
// use one outside the limits.
float Number(const Json& obj, const char* key, const std::string& path, float fallback, float lo,
             float hi) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    if (!it->is_number()) throw RecipeError{path + "." + key, "expected a number"};
    const float v = it->get<float>();
    // Written as a negated test so that NaN, which fails both comparisons, is refused.
    if (!(v >= lo && v <= hi)) {
        throw RecipeError{path + "." + key, fmt::format("{} is outside {}..{}", v, lo, hi)};
    }
    return v;
}

// Unknown fields are errors, so a misspelt name is reported and does not quietly leave a default
// in place. Callers check first that the value is an object.
void CheckKeys(const Json& obj, const std::string& path, const std::set<std::string>& allowed) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        if (!allowed.count(it.key())) throw RecipeError{path + "." + it.key(), "unknown field"};
    }
}

Waveform ParseWave(const Json& layer, const std::string& path) {
    auto it = layer.find("wave");
    if (it == layer.end()) throw RecipeError{path + ".wave", "missing"};
    if (!it->is_string()) throw RecipeError{path + ".wave", "expected a text"};
    const std::string w = it->get<std::string>();
    if (w == "sine") return Waveform::Sine;
    if (w == "square") return Waveform::Square;
    if (w == "triangle") return Waveform::Triangle;
    if (w == "saw") return Waveform::Saw;
    if (w == "noise") return Waveform::Noise;
    throw RecipeError{path + ".wave",
                      "unknown wave '" + w + "' (expected sine, square, triangle, saw, noise)"};
}

// Returns pairs of frequency and beats, with frequency 0 for a rest: "C5:1 R:0.5" becomes about
// 523.25 Hz for 1 beat, then silence for half a beat.
std::vector<std::pair<float, float>> ParseNotes(const Json& v, const std::string& path) {
    if (!v.is_string()) throw RecipeError{path, "expected a text of notes such as \"C5:1 R:0.5\""};
    std::vector<std::pair<float, float>> notes;
    std::istringstream in(v.get<std::string>());
    std::string tok;
    int index = 0;
    while (in >> tok) {
        const auto colon = tok.find(':');
        // Without a colon this takes the whole token, and the length stays at 1 beat.
        const std::string name = tok.substr(0, colon);
        float beats = 1;
        if (colon != std::string::npos) {
            try {
                size_t used = 0;
                beats = std::stof(tok.substr(colon + 1), &used);
                // std::stof stops at the first character it cannot use, so "1x" reads one of two
                // characters and is marked bad. The value -1 leads to the same error text as a bad
                // name.
                if (used != tok.size() - colon - 1) beats = -1;
            } catch (...) {
                // std::stof throws when there is no number at all, as in "C5:", or when it is out
                // of range.
                beats = -1;
            }
        }
        const float f = SoundBank::NoteFrequency(name);
        // The negated range also refuses NaN, which std::stof accepts as text.
        if (f < 0 || !(beats > 0 && beats <= 64)) {
            throw RecipeError{
                fmt::format("{}[{}]", path, index),
                "bad note '" + tok + "' (expected NAME[:BEATS], e.g. F#4:0.5 or R:1)"};
        }
        notes.emplace_back(f, beats);
        ++index;
    }
    if (notes.empty()) throw RecipeError{path, "no notes"};
    return notes;
}

SoundLayer ParseLayer(const Json& j, const std::string& path) {
    if (!j.is_object()) throw RecipeError{path, "expected an object"};
    CheckKeys(
        j, path,
        {"wave", "start", "duration", "freq", "freqEnd", "gain", "duty", "attack", "decay",
         "sustain", "release", "vibratoRate", "vibratoDepth", "cutoff", "cutoffEnd", "notes"});
    SoundLayer l;
    l.wave = ParseWave(j, path);
    l.start = Number(j, "start", path, 0, 0, 60);
    // The lower limit of 1 keeps the ratio of end to start frequency in RenderTone finite.
    l.freq = Number(j, "freq", path, 440, 1, 20000);
    // Zero stands for no sweep; cutoffEnd works the same way, and a cutoff of 0 turns the filter
    // off.
    l.freqEnd = Number(j, "freqEnd", path, 0, 0, 20000);
    l.gain = Number(j, "gain", path, 0.5f, 0, 1);
    l.duty = Number(j, "duty", path, 0.5f, 0.01f, 0.99f);
    l.attack = Number(j, "attack", path, 0.005f, 0, 10);
    l.decay = Number(j, "decay", path, 0, 0, 10);
    l.sustain = Number(j, "sustain", path, 1, 0, 1);
    l.release = Number(j, "release", path, 0.02f, 0, 10);
    l.vibratoRate = Number(j, "vibratoRate", path, 0, 0, 100);
    l.vibratoDepth = Number(j, "vibratoDepth", path, 0, 0, 1);
    l.cutoff = Number(j, "cutoff", path, 0, 0, 20000);
    l.cutoffEnd = Number(j, "cutoffEnd", path, 0, 0, 20000);
    // Notes replace the fixed tone: duration is then not read at all, and freq and freqEnd are
    // checked but not used for the sound.
    if (auto it = j.find("notes"); it != j.end()) {
        l.notes = ParseNotes(*it, path + ".notes");
    } else {
        // Tested apart because Number would return its fallback of 0 for a missing field without
        // complaint.
        if (!j.contains("duration")) throw RecipeError{path + ".duration", "missing"};
        l.duration = Number(j, "duration", path, 0, 0.001f, 60);
    }
    return l;
}

SoundRecipe ParseRecipe(const std::string& name, const Json& j, const std::string& path) {
    if (!j.is_object()) throw RecipeError{path, "expected an object"};
    CheckKeys(j, path, {"volume", "tempo", "repeat", "layers", "comment"});
    SoundRecipe r;
    r.name = name;
    r.volume = Number(j, "volume", path, 1, 0, 1);
    r.tempo = Number(j, "tempo", path, 120, 20, 400);
    // A fraction is cut off, so 2.7 repeats twice; the lower limit keeps the result at 1 or more.
    r.repeat = static_cast<int>(Number(j, "repeat", path, 1, 1, 32));
    auto it = j.find("layers");
    if (it == j.end()) throw RecipeError{path + ".layers", "missing"};
    if (!it->is_array() || it->empty()) {
        throw RecipeError{path + ".layers", "expected a non-empty list"};
    }
    for (size_t i = 0; i < it->size(); ++i) {
        r.layers.push_back(ParseLayer((*it)[i], fmt::format("{}.layers[{}]", path, i)));
    }
    return r;
}

// Length of one layer in seconds, melody included.
float LayerLength(const SoundLayer& l, float tempo) {
    // The start offset is not included; callers add it. Notes of 1 and 0.5 beats at tempo 120 last
    // 0.75 seconds.
    if (l.notes.empty()) return l.duration;
    float beats = 0;
    for (auto& n : l.notes) beats += n.second;
    return beats * 60.0f / tempo;
}

// Attack, decay to sustain, release at the end of the note; never above 1.
float Envelope(const SoundLayer& l, float t, float len) {
    float a = 1;
    // The checks for zero avoid a division by zero and skip the stage. With attack 0.1, decay 0.2
    // and sustain 0.5, the level is 0.5 at 0.05 seconds and 0.75 at 0.2 seconds.
    if (l.attack > 0 && t < l.attack) {
        a = t / l.attack;
    } else if (l.decay > 0 && t < l.attack + l.decay) {
        a = 1 - (1 - l.sustain) * (t - l.attack) / l.decay;
    } else {
        a = l.sustain;
    }
    // The release is cut to the tone's length and multiplied onto the other stages, so a tone that
    // ends during its attack still fades out: a length of 0.1 with a release of 0.2 fades from the
    // first sample.
    const float rel = std::min(l.release, len);
    if (rel > 0 && t > len - rel) a *= std::max(0.0f, (len - t) / rel);
    return a;
}

// Renders one tone of `len` seconds into `out` from sample `at`.
void RenderTone(const SoundLayer& l, float f0, float f1, float len, size_t at, int rate,
                uint32_t& noiseState, std::vector<float>& out) {
    const auto n = static_cast<size_t>(len * static_cast<float>(rate));
    // The buffer grows but is never shortened here, and samples are added to it, so layers may
    // overlap in any order.
    if (out.size() < at + n) out.resize(at + n, 0.0f);
    // The phase is summed step by step, so a changing frequency bends the wave without jumps.
    // Keeping it between 0 and 1 preserves precision on long tones.
    double phase = 0;
    float lp = 0;
    const float twoPi = 2.0f * std::numbers::pi_v<float>;
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        const float u = len > 0 ? t / len : 0;
        // The sweep moves by equal ratios, not equal steps: halfway from 440 to 880 Hz it is at
        // about 622 Hz.
        float f = f1 > 0 ? f0 * std::pow(f1 / f0, u) : f0;
        // A depth of 0.1 swings the frequency between 0.9 and 1.1 times its value.
        if (l.vibratoRate > 0) f *= 1 + l.vibratoDepth * std::sin(twoPi * l.vibratoRate * t);
        phase += f / static_cast<double>(rate);
        phase -= std::floor(phase);
        const auto p = static_cast<float>(phase);
        float s = 0;
        switch (l.wave) {
            case Waveform::Sine:
                s = std::sin(twoPi * p);
                break;
            case Waveform::Square:
                s = p < l.duty ? 1.0f : -1.0f;
                break;
            case Waveform::Triangle:
                s = 4.0f * std::abs(p - 0.5f) - 1.0f;
                break;
            case Waveform::Saw:
                s = 2.0f * p - 1.0f;
                break;
            case Waveform::Noise: {
                // Unsigned overflow wraps by definition and is part of the generator. The state
                // belongs to the caller, so the noise runs on from one note of a layer to the
                // next.
                noiseState = noiseState * 1664525u + 1013904223u;
                // The upper 24 bits are scaled to run from -1 to just below 1.
                s = static_cast<float>(noiseState >> 8) / static_cast<float>(1u << 23) - 1.0f;
                // The filter belongs to the noise wave alone; a cutoff on another wave changes
                // nothing.
                if (l.cutoff > 0) {
                    const float c =
                        l.cutoffEnd > 0 ? l.cutoff * std::pow(l.cutoffEnd / l.cutoff, u) : l.cutoff;
                    // The share of the distance to the new sample covered in each step: a cutoff
                    // of 1000 Hz at 22050 samples per second gives about 0.25.
                    const float k = 1.0f - std::exp(-twoPi * c / static_cast<float>(rate));
                    lp += k * (s - lp);
                    // A one-pole filter loses level as it closes; give some back.
                    s = lp * std::min(4.0f, std::sqrt(static_cast<float>(rate) / (2.0f * c)));
                }
                break;
            }
        }
        // The sum is not limited here; Synthesize clamps the finished mix.
        out[at + i] += s * l.gain * Envelope(l, t, len);
    }
}

}  // namespace

// Returns 0 for a rest and -1 for a name it cannot read. "F#4" is 6 semitones above C, note number
// 66, three below A4 at 69, so about 370 Hz.
float SoundBank::NoteFrequency(const std::string& note) {
    if (note == "R" || note == "r" || note == "-") return 0;
    if (note.size() < 2) return -1;
    static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    // The cast is needed because std::toupper is undefined for negative char values. Lower-case
    // letters are accepted as well.
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(note[0])));
    if (letter < 'A' || letter > 'G') return -1;
    int semis = base[letter - 'A'];
    size_t i = 1;
    if (note[i] == '#') {
        ++semis;
        ++i;
    } else if (note[i] == 'b') {
        // The octave goes with the letter, so "Cb4" comes out one semitone below C4.
        --semis;
        ++i;
    }
    // Exactly one digit must be left, so "C10" is refused. The length is compared first, which
    // keeps "C#" from being read past its end.
    if (i + 1 != note.size() || !std::isdigit(static_cast<unsigned char>(note[i]))) return -1;
    const int octave = note[i] - '0';
    const int midi = (octave + 1) * 12 + semis;
    return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f);
}

namespace {
bool gSilent = false;
}  // namespace

// Takes effect on the next Synthesize call, so it has to be set before loading; clips already made
// keep their samples.
void SoundBank::SetSilent(bool silent) { gSilent = silent; }

std::vector<int16_t> SoundBank::Synthesize(const SoundRecipe& r, int rate) {
    if (gSilent) {
        // Gives zeros of the same length the full rendering would have, so clip lengths and
        // playing times do not change.
        float longest = 0;
        for (const SoundLayer& l : r.layers)
            longest = std::max(longest, l.start + LayerLength(l, r.tempo));
        const auto n = static_cast<size_t>(longest * static_cast<float>(rate));
        return std::vector<int16_t>(n * static_cast<size_t>(r.repeat), 0);
    }
    std::vector<float> mix;
    // The fixed seed makes a recipe give the same samples on every run.
    uint32_t seed = 0x5eed1234u;
    for (const SoundLayer& l : r.layers) {
        uint32_t noise = seed;
        // Each layer starts from another noise state, so two noise layers do not repeat each other
        // sample for sample.
        seed = seed * 747796405u + 2891336453u;
        auto at = static_cast<size_t>(l.start * static_cast<float>(rate));
        if (l.notes.empty()) {
            RenderTone(l, l.freq, l.freqEnd, l.duration, at, rate, noise, mix);
            continue;
        }
        const float beat = 60.0f / r.tempo;
        double t = l.start;
        for (auto& [f, beats] : l.notes) {
            const float len = beats * beat;
            // A rest renders nothing and just moves the time on.
            if (f > 0) {
                // Notes pass 0 as end frequency, so they never sweep, and each one gets a full
                // envelope of its own.
                RenderTone(l, f, 0, len, static_cast<size_t>(t * rate), rate, noise, mix);
            }
            t += len;
        }
        const auto end = static_cast<size_t>(t * rate);
        if (mix.size() < end) mix.resize(end, 0.0f);
    }
    float longest = 0;
    for (const SoundLayer& l : r.layers)
        longest = std::max(longest, l.start + LayerLength(l, r.tempo));
    // Brings the mix to the length the silent branch computes, whatever rounding the single notes
    // added.
    mix.resize(static_cast<size_t>(longest * static_cast<float>(rate)), 0.0f);

    std::vector<int16_t> out;
    out.reserve(mix.size() * static_cast<size_t>(r.repeat));
    // The whole mix is appended again for each repeat, so one pass never overlaps the next.
    for (int k = 0; k < r.repeat; ++k) {
        for (float s : mix) {
            // Layers can add up past 1: 0.7 and 0.6 make 1.3, which would not fit 16 bits after
            // scaling and is held at 32767.
            const float v = std::clamp(s * r.volume, -1.0f, 1.0f);
            out.push_back(static_cast<int16_t>(std::lround(v * 32767.0f)));
        }
    }
    return out;
}

bool SoundBank::LoadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        // The sounds loaded earlier stay in place when the file cannot be read.
        error_ = file.string() + ": cannot be read";
        log::Error("Audio", "{}", error_);
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return LoadText(ss.str(), file.string());
}

// Loads all or nothing: sounds, rate and gains are gathered in local variables and reach the
// members after the whole text has passed. One bad recipe therefore leaves the earlier bank as it
// was.
bool SoundBank::LoadText(const std::string& text, const std::string& source) {
    error_.clear();
    std::map<std::string, AudioClipPtr> clips;
    int rate = 22050;
    float musicGain = 1.0f, effectsGain = 1.0f;
    try {
        const Json doc = Json::parse(text);
        if (!doc.is_object()) throw RecipeError{"(top)", "expected an object"};
        CheckKeys(doc, "", {"sampleRate", "sounds", "mix", "comment"});
        rate = static_cast<int>(Number(doc, "sampleRate", "", 22050, 8000, 96000));
        if (auto mix = doc.find("mix"); mix != doc.end()) {
            if (!mix->is_object())
                throw RecipeError{"mix", "expected {\"music\": gain, \"effects\": gain}"};
            CheckKeys(*mix, "mix", {"music", "effects", "comment"});
            musicGain = Number(*mix, "music", "mix", 1, 0, 1);
            effectsGain = Number(*mix, "effects", "mix", 1, 0, 1);
        }
        auto sounds = doc.find("sounds");
        if (sounds == doc.end() || !sounds->is_object()) {
            throw RecipeError{"sounds", "expected an object of named recipes"};
        }
        for (auto it = sounds->begin(); it != sounds->end(); ++it) {
            const SoundRecipe r = ParseRecipe(it.key(), it.value(), "sounds." + it.key());
            clips[it.key()] = std::make_shared<AudioClip>(it.key(), Synthesize(r, rate), rate);
        }
    } catch (const Json::parse_error& e) {
        error_ = source + ": not valid JSON: " + e.what();
    } catch (const RecipeError& e) {
        std::string path = e.path;
        // Top-level fields are checked with an empty path, which gives ".sampleRate"; the leading
        // dot is dropped for the message.
        if (!path.empty() && path[0] == '.') path.erase(0, 1);
        error_ = source + ": " + path + ": " + e.message;
    }
    // The text was cleared at the start, so anything in it comes from one of the catch blocks.
    if (!error_.empty()) {
        log::Error("Audio", "{}", error_);
        return false;
    }
    // Clips of the earlier bank live on for as long as someone else shares them.
    clips_ = std::move(clips);
    sampleRate_ = rate;
    // The gains are stored here and not passed on to AudioSource.
    musicGain_ = musicGain;
    effectsGain_ = effectsGain;
    return true;
}

AudioClipPtr SoundBank::Get(const std::string& name) const {
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second;
    log::Warn("Audio", "no sound named {}", name);
    // AudioSource::Play returns at once for a null clip, so a source given this result stays
    // quiet.
    return nullptr;
}

std::vector<std::string> SoundBank::names() const {
    std::vector<std::string> out;
    for (auto& [k, v] : clips_) out.push_back(k);
    return out;
}

}  // namespace vel
