// A sound source on a scene object: clip, volume, pitch, loop, play, stop.
#pragma once

#include "platform/audio/AudioClip.hpp"
#include "platform/core/Component.hpp"

namespace vel {

class AudioSource : public Behaviour<AudioSource> {
  public:
    // Mixer groups: the player mutes the music and the game sounds separately; a muted
    // group's sources keep playing, unheard.
    enum class Group { effects, music };
    static void SetGroupMuted(Group group, bool muted);
    [[nodiscard]] static bool GroupMuted(Group group);
    // The mix: every source of a group is heard at its own volume times this gain.
    static void SetGroupGain(Group group, float gain);
    [[nodiscard]] static float GroupGain(Group group);

    AudioSource() = default;
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    [[nodiscard]] const AudioClipPtr& clip() const { return clip_; }
    void setClip(AudioClipPtr clip) { clip_ = std::move(clip); }
    [[nodiscard]] float volume() const { return volume_; }
    void setVolume(float v);
    [[nodiscard]] float pitch() const { return pitch_; }
    void setPitch(float p);
    [[nodiscard]] bool loop() const { return loop_; }
    void setLoop(bool l);
    bool playOnAwake = false;
    [[nodiscard]] Group group() const { return group_; }
    void setGroup(Group g);
    // What the listener gets from this source: its volume times its group's gain, or 0
    // in a muted group.
    [[nodiscard]] float heardVolume() const;

    void Play();
    void Stop();
    // On the null device a clip "plays" for its length in real time, so game logic
    // that asks whether a source is busy behaves the same with and without sound.
    [[nodiscard]] bool isPlaying() const;

    void Awake() override;
    void OnDisable() override;

    // Device side (AudioDevice): drop the backend source when the device closes, and
    // let go of a buffer that is about to be deleted.
    void ReleaseBackend();
    void DetachBuffer(unsigned buffer);

  private:
    AudioClipPtr clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    Group group_ = Group::effects;
    unsigned source_ = 0;      // backend source handle
    double nullEndTime_ = -1;  // null device: real time when the clip ends
};

}  // namespace vel
