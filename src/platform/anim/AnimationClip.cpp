// Clip sampling and the JSON reader for clips and controllers.
#include "platform/anim/AnimationClip.hpp"

#include "platform/io/Json.hpp"
#include "platform/io/Log.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vel {

// Reads a JSON file of clips and controllers into a library handed out as const, and samples
// curves from it. Cached calls Load, Load calls Parse, and Parse builds the clips with ReadClip
// before it calls ReadController, which looks them up by name. The readers check the shape of a
// value before using it and report trouble through Fail, whose exception Parse turns into a
// message and a null result, so one bad entry rejects the whole file. ReadClip ends with Finish,
// which sorts the keys; Sample depends on that order for its binary search.
glm::vec4 AnimationChannel::Sample(float time) const {
    if (keys.empty()) return glm::vec4(0.0f);
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The two returns above leave a time strictly between the first and last key, so hi is neither
    // begin nor end and hi - 1 is valid. Of two keys at the same time, lo becomes the later one,
    // which makes a sudden jump possible.
    auto hi = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    auto lo = hi - 1;
    float span = hi->time - lo->time;
    // Keys of 10 at 0.2 and 30 at 0.6, sampled at 0.3, give f = 0.25 and the value 15.
    float f = span > 0.0f ? (time - lo->time) / span : 1.0f;
    if (kind == ChannelKind::Rotation) {
        // Keys store x, y, z, w, but the glm::quat constructor takes w first; the return below
        // puts the order back.
        glm::quat a(lo->value.w, lo->value.x, lo->value.y, lo->value.z);
        glm::quat b(hi->value.w, hi->value.x, hi->value.y, hi->value.z);
        glm::quat q = glm::slerp(a, b, f);
        return {q.x, q.y, q.z, q.w};
    }
    // Euler angles come through here too, each angle on its own: halfway from 350 to 10 is 180,
    // the long way round, where a quaternion channel would take the short one.
    return lo->value + (hi->value - lo->value) * f;
}

void AnimationClip::Finish() {
    float last = 0.0f;
    for (AnimationChannel& c : channels) {
        // A stable sort keeps keys of equal time in file order, so a jump between them goes the
        // way it was written.
        std::stable_sort(c.keys.begin(), c.keys.end(),
                         [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
        if (!c.keys.empty()) last = std::max(last, c.keys.back().time);
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    // A length given in the file stands, even if keys run past it; 0 counts as not given. Events
    // do not count towards it: keys up to 0.6 and an event at 0.8 give 0.6.
    if (length <= 0.0f) length = last;
}

// The pointer leads into the states vector, so it holds just until that vector changes; null means
// no such state.
const AnimatorState* AnimatorController::Find(const std::string& state) const {
    for (const AnimatorState& s : states) {
        if (s.name == state) return &s;
    }
    return nullptr;
}

AnimationClipPtr AnimationLibrary::clip(const std::string& name) const {
    auto it = clips.find(name);
    return it == clips.end() ? nullptr : it->second;
}

AnimatorControllerPtr AnimationLibrary::controller(const std::string& name) const {
    auto it = controllers.find(name);
    return it == controllers.end() ? nullptr : it->second;
}

namespace {

// Parse catches this type and no other from the readers, so a reader must raise its errors through
// Fail; other exceptions would pass through to the caller.
struct BadData : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw BadData(path + ": " + what);
}

const Json& Need(const Json& j, const char* key, const std::string& path) {
    if (!j.contains(key)) Fail(path, std::string("missing \"") + key + "\"");
    return j.at(key);
}

float Number(const Json& j, const std::string& path) {
    if (!j.is_number()) Fail(path, "expected a number");
    return j.get<float>();
}

std::string Text(const Json& j, const std::string& path) {
    if (!j.is_string()) Fail(path, "expected a string");
    return j.get<std::string>();
}

// width counts the values after the time, at most 4 to fit the vec4. For width 3, [0.3, 10, 20,
// 30] becomes time 0.3 and value (10, 20, 30, 0).
std::vector<Keyframe> ReadKeys(const Json& j, const std::string& path, size_t width,
                               const char* shape) {
    if (!j.is_array()) Fail(path, std::string("expected a list of keys ") + shape);
    std::vector<Keyframe> keys;
    for (size_t i = 0; i < j.size(); ++i) {
        std::string p = path + "[" + std::to_string(i) + "]";
        const Json& k = j[i];
        if (!k.is_array() || k.size() != width + 1) Fail(p, std::string("expected ") + shape);
        Keyframe kf{Number(k[0], p + "[0]"), glm::vec4(0.0f)};
        if (kf.time < 0) Fail(p + "[0]", "key time must not be negative");
        for (size_t c = 0; c < width; ++c) kf.value[int(c)] = Number(k[c + 1], p + "[" + std::to_string(c + 1) + "]");
        keys.push_back(kf);
    }
    // Sample would answer zero for a channel without keys, which is no sensible scale or rotation.
    if (keys.empty()) Fail(path, "needs at least one key");
    return keys;
}

AnimationClipPtr ReadClip(const std::string& name, const Json& j, const std::string& path) {
    if (!j.is_object()) Fail(path, "expected an object");
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    if (j.contains("length")) {
        clip->length = Number(j["length"], path + ".length");
        if (clip->length < 0) Fail(path + ".length", "must not be negative");
    }
    if (j.contains("wrap")) {
        std::string w = Text(j["wrap"], path + ".wrap");
        if (w == "loop") clip->wrapMode = WrapMode::Loop;
        else if (w == "once") clip->wrapMode = WrapMode::Once;
        else if (w == "clamp") clip->wrapMode = WrapMode::ClampForever;
        else Fail(path + ".wrap", "expected \"loop\", \"once\" or \"clamp\", not \"" + w + "\"");
    }
    if (j.contains("bones")) {
        const Json& bones = j["bones"];
        if (!bones.is_object()) Fail(path + ".bones", "expected an object of bone names");
        for (auto& [bone, chans] : bones.items()) {
            std::string bp = path + ".bones." + (bone.empty() ? "\"\"" : bone);
            if (!chans.is_object()) Fail(bp, "expected an object of channels");
            std::string boneName = bone == "." ? "" : bone;
            for (auto& [kind, keys] : chans.items()) {
                std::string cp = bp + "." + kind;
                AnimationChannel ch;
                ch.bone = boneName;
                if (kind == "position") {
                    ch.kind = ChannelKind::Position;
                    ch.keys = ReadKeys(keys, cp, 3, "[time, x, y, z]");
                } else if (kind == "rotation") {
                    ch.kind = ChannelKind::EulerRotation;
                    ch.keys = ReadKeys(keys, cp, 3, "[time, x, y, z] (Euler degrees)");
                } else if (kind == "quaternion") {
                    ch.kind = ChannelKind::Rotation;
                    ch.keys = ReadKeys(keys, cp, 4, "[time, x, y, z, w]");
                    for (Keyframe& k : ch.keys) {
                        // The check comes first because normalize divides by the length. The slerp
                        // in Sample expects unit quaternions, so a key (0, 0, 0, 2) is stored as
                        // (0, 0, 0, 1).
                        if (glm::length(k.value) < 1e-6f) Fail(cp, "a quaternion key is zero");
                        k.value = glm::normalize(k.value);
                    }
                } else if (kind == "scale") {
                    ch.kind = ChannelKind::Scale;
                    ch.keys = ReadKeys(keys, cp, 3, "[time, x, y, z]");
                } else if (kind == "floats") {
                    if (!keys.is_object()) Fail(cp, "expected an object of property names");
                    for (auto& [prop, fk] : keys.items()) {
                        AnimationChannel fc;
                        fc.bone = boneName;
                        fc.kind = ChannelKind::Float;
                        fc.property = prop;
                        fc.keys = ReadKeys(fk, cp + "." + prop, 1, "[time, value]");
                        clip->channels.push_back(std::move(fc));
                    }
                    // The properties have pushed their own channels; going on would also add ch,
                    // still a Position channel without keys, which samples as zero.
                    continue;
                } else {
                    Fail(cp, "unknown channel (expected position, rotation, quaternion, scale or floats)");
                }
                clip->channels.push_back(std::move(ch));
            }
        }
    }
    if (j.contains("events")) {
        const Json& ev = j["events"];
        if (!ev.is_array()) Fail(path + ".events", "expected a list");
        for (size_t i = 0; i < ev.size(); ++i) {
            std::string ep = path + ".events[" + std::to_string(i) + "]";
            if (!ev[i].is_object()) Fail(ep, "expected {\"time\": t, \"call\": name}");
            clip->events.push_back({Number(Need(ev[i], "time", ep), ep + ".time"),
                                    Text(Need(ev[i], "call", ep), ep + ".call")});
        }
    }
    clip->Finish();
    return clip;
}

AnimatorControllerPtr ReadController(const std::string& name, const Json& j,
                                     const std::string& path, const AnimationLibrary& lib) {
    if (!j.is_object()) Fail(path, "expected an object");
    auto c = std::make_shared<AnimatorController>();
    c->name = name;
    const Json& states = Need(j, "states", path);
    if (!states.is_object() || states.empty()) Fail(path + ".states", "expected an object of states");
    for (auto& [sname, s] : states.items()) {
        std::string sp = path + ".states." + sname;
        if (!s.is_object()) Fail(sp, "expected an object");
        AnimatorState st;
        st.name = sname;
        if (s.contains("clip")) {
            std::string clipName = Text(s["clip"], sp + ".clip");
            // The state shares ownership of the clip. Without a "clip" entry it stays null, which
            // is allowed.
            st.clip = lib.clip(clipName);
            if (!st.clip) Fail(sp + ".clip", "no clip named \"" + clipName + "\" in this file");
        }
        if (s.contains("speed")) st.speed = Number(s["speed"], sp + ".speed");
        c->states.push_back(std::move(st));
    }
    c->defaultState = j.contains("default") ? Text(j["default"], path + ".default")
                                            : c->states.front().name;
    // Names are looked up once all states are read, so a transition may name any of them, wherever
    // it stands in the file.
    if (!c->Find(c->defaultState)) Fail(path + ".default", "no state named \"" + c->defaultState + "\"");
    if (j.contains("transitions")) {
        const Json& ts = j["transitions"];
        if (!ts.is_array()) Fail(path + ".transitions", "expected a list");
        for (size_t i = 0; i < ts.size(); ++i) {
            std::string tp = path + ".transitions[" + std::to_string(i) + "]";
            if (!ts[i].is_object()) Fail(tp, "expected an object");
            AnimatorTransition t;
            t.from = ts[i].contains("from") ? Text(ts[i]["from"], tp + ".from") : "Any";
            t.to = Text(Need(ts[i], "to", tp), tp + ".to");
            if (ts[i].contains("trigger")) t.trigger = Text(ts[i]["trigger"], tp + ".trigger");
            if (ts[i].contains("exitTime")) t.exitTime = Number(ts[i]["exitTime"], tp + ".exitTime");
            // "Any" is accepted without a lookup, as it stands for no single state; a target has
            // to be a real one.
            if (t.from != "Any" && !c->Find(t.from)) Fail(tp + ".from", "no state named \"" + t.from + "\"");
            if (!c->Find(t.to)) Fail(tp + ".to", "no state named \"" + t.to + "\"");
            // With neither, nothing would say when the transition fires. {"to": "Open"} alone is
            // refused, while an exitTime of 0 is enough.
            if (t.trigger.empty() && t.exitTime < 0)
                Fail(tp, "needs a \"trigger\" or an \"exitTime\"");
            c->transitions.push_back(std::move(t));
        }
    }
    return c;
}

}  // namespace

std::shared_ptr<const AnimationLibrary> AnimationLibrary::Parse(const std::string& text,
                                                                const std::string& file,
                                                                std::string* error) {
    auto lib = std::make_shared<AnimationLibrary>();
    try {
        Json j;
        try {
            j = Json::parse(text);
        } catch (const Json::parse_error& e) {
            // Rethrown as BadData so that the outer handler reports syntax errors in the same way
            // as bad content.
            throw BadData(std::string("not valid JSON: ") + e.what());
        }
        if (!j.is_object()) Fail("(root)", "expected an object with \"clips\"");
        // Both sections may be absent; an empty object gives an empty library.
        if (j.contains("clips")) {
            if (!j["clips"].is_object()) Fail("clips", "expected an object of clip names");
            for (auto& [name, cj] : j["clips"].items()) lib->clips[name] = ReadClip(name, cj, "clips." + name);
        }
        if (j.contains("controllers")) {
            if (!j["controllers"].is_object()) Fail("controllers", "expected an object of controller names");
            for (auto& [name, cj] : j["controllers"].items()) {
                lib->controllers[name] = ReadController(name, cj, "controllers." + name, *lib);
            }
        }
    } catch (const BadData& e) {
        // The parts join up as file, path and reason, for example "runner.json: clips.Run.length:
        // must not be negative". On success, error is left untouched.
        std::string msg = file + ": " + e.what();
        log::Warn("Anim", "{}", msg);
        if (error) *error = msg;
        return nullptr;
    }
    return lib;
}

std::shared_ptr<const AnimationLibrary> AnimationLibrary::Load(const std::filesystem::path& file,
                                                               std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::string msg = file.string() + ": cannot open the file";
        log::Warn("Anim", "{}", msg);
        if (error) *error = msg;
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), file.string(), error);
}

std::shared_ptr<const AnimationLibrary> AnimationLibrary::Cached(const std::filesystem::path& file,
                                                                 std::string* error) {
    static std::map<std::string, std::shared_ptr<const AnimationLibrary>> cache;
    // Normalising works on the text alone: anim/./runner.json and anim/runner.json share one
    // entry, but a link to the same file gets its own.
    std::string key = file.lexically_normal().string();
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    auto lib = Load(file, error);
    // A failure is not stored, so the next call tries the file again; a library once loaded stays
    // as it was, even if the file changes.
    if (lib) cache[key] = lib;
    return lib;
}

}  // namespace vel
