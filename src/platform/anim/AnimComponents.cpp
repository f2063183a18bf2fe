// Scene-file readers for Animation and Animator.
#include "platform/anim/AnimComponents.hpp"

#include "platform/anim/Animation.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/core/ComponentFields.hpp"
#include "platform/io/Settings.hpp"

namespace vel {
namespace {

// Turns the fields of an Animation or Animator entry in a scene file into settings on the
// component. RegisterAnimComponents hands ComponentTypes a list of field readers per type, and the
// readers for clips and controllers go through Library, which finds the clip file under the data
// folder. Those readers share no state: they look the library up again and get the cached copy.
// The "play" reader searches the clips that AnimationClips added, so it has to run after it.
// Library's result is used unchecked, so r.Fail must not return.
std::shared_ptr<const AnimationLibrary> Library(const FieldReader& r) {
    std::string file = r.String("library");
    if (file.empty()) r.Fail("library", "names no clip file");
    std::string error;
    auto lib = AnimationLibrary::Cached(DataDir() / file, &error);
    if (!lib) r.Fail("library", error);
    return lib;
}

// "library" names the clip file; "clips", "play" and "controller" are read from it.
Field<Animation> AnimationClips() {
    return Custom<Animation>("clips", [](Animation& a, const FieldReader& r) {
        auto lib = Library(r);
        // A list picks clips by name and an unknown name is refused; without the key the whole
        // file is taken, in name order because the library keeps a std::map.
        if (r.Has("clips")) {
            for (const std::string& name : r.Strings("clips")) {
                auto clip = lib->clip(name);
                if (!clip)
                    r.Fail("clips", "no clip named \"" + name + "\" in " + r.String("library"));
                a.AddClip(clip);
            }
        } else {
            for (auto& [name, clip] : lib->clips) a.AddClip(clip);
        }
    });
}

}  // namespace

void RegisterAnimComponents() {
    // The two types are registered together, so finding the first means both are there.
    if (ComponentTypes::Has("Animation")) return;
    const auto library = [](auto&, const FieldReader& r) { (void)Library(r); };
    ComponentTypes::Register<Animation>(
        "Animation",
        Fields<Animation>(Custom<Animation>("library", library), AnimationClips(),
                          Custom<Animation>("play",
                                            [](Animation& a, const FieldReader& r) {
                                                a.playAutomatically = r.String("play");
                                                // GetClip sees just the clips added to this player,
                                                // so a clip that is in the file but left out of
                                                // "clips" is refused here. An empty name is allowed
                                                // and leaves automatic play off.
                                                if (!a.playAutomatically.empty() &&
                                                    !a.GetClip(a.playAutomatically))
                                                    r.Fail("play", "no clip named \"" +
                                                                       a.playAutomatically + "\"");
                                            }),
                          // Played from Start, once the file's child objects (the bones) exist.
                          Custom<Animation>("speed", [](Animation& a, const FieldReader& r) {
                              a.setSpeed(r.Float("speed", 1.0f));
                          })));
    ComponentTypes::Register<Animator>(
        "Animator",
        Fields<Animator>(
            Custom<Animator>("library", library),
            Custom<Animator>("controller",
                             [](Animator& a, const FieldReader& r) {
                                 std::string name = r.String("controller");
                                 // The controller is shared and holds its own pointers to its
                                 // clips, so the component need not keep the library.
                                 a.controller = Library(r)->controller(name);
                                 if (!a.controller)
                                     r.Fail("controller", "no controller named \"" + name +
                                                              "\" in " + r.String("library"));
                             }),
            Custom<Animator>("updateMode",
                             [](Animator& a, const FieldReader& r) {
                                 std::string mode = r.String("updateMode", "normal");
                                 // A missing value reads as "normal"; the match is exact, so
                                 // "Normal" is refused.
                                 if (mode == "normal")
                                     a.updateMode = AnimatorUpdateMode::Normal;
                                 else if (mode == "unscaled")
                                     a.updateMode = AnimatorUpdateMode::UnscaledTime;
                                 else
                                     r.Fail("updateMode", "expected \"normal\" or \"unscaled\"");
                             }),
            // Enters its default state on its first step.
            Custom<Animator>("speed", [](Animator& a, const FieldReader& r) {
                a.speed = r.Float("speed", 1.0f);
            })));
}

}  // namespace vel
