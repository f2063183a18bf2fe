// Sound sources: OpenAL when a device is open, else a silent real-time clock.
#include "platform/audio/AudioSource.hpp"

#include "platform/audio/AudioDevice.hpp"
#include "platform/core/Time.hpp"

#include <AL/al.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace vel {
namespace {

// Plays clips through OpenAL sources when a device is open and otherwise keeps a real-time clock
// that says when the clip would end. Play creates the backend source on first need and keeps it
// for later plays. Volume, pitch and loop are stored in the object and passed on when a backend
// source exists. Group mute and gain are shared by all sources; changing them pushes the heard
// volume again to each live source of the group.
bool gMuted[2] = {false, false};
// Both arrays are indexed by the Group value, so a new group needs another element in each.
float gGain[2] = {1.0f, 1.0f};

// Sources with a backend source, so a mute reaches the ones already playing.
std::vector<AudioSource*>& Live() {
    static std::vector<AudioSource*> live;
    return live;
}

}  // namespace

void AudioSource::SetGroupMuted(Group group, bool muted) {
    gMuted[static_cast<int>(group)] = muted;
    for (AudioSource* s : Live())
        if (s->group_ == group) s->setVolume(s->volume_);
}

bool AudioSource::GroupMuted(Group group) {
    return gMuted[static_cast<int>(group)];
}

void AudioSource::SetGroupGain(Group group, float gain) {
    gGain[static_cast<int>(group)] = std::clamp(gain, 0.0f, 1.0f);
    for (AudioSource* s : Live())
        if (s->group_ == group) s->setVolume(s->volume_);
}

float AudioSource::GroupGain(Group group) {
    return gGain[static_cast<int>(group)];
}

void AudioSource::setGroup(Group g) {
    group_ = g;
    setVolume(volume_);
}

// A volume of 0.8 in a group with gain 0.5 is heard at 0.4. The stored volume_ stays 0.8, so
// unmuting brings back the old level.
float AudioSource::heardVolume() const {
    return GroupMuted(group_) ? 0.0f : volume_ * GroupGain(group_);
}

// The backend handle and the silent clock are left at their defaults: a copy starts stopped, and
// two objects never delete the same OpenAL source. A new setting has to be added to this list.
AudioSource::AudioSource(const AudioSource& other)
    : Behaviour<AudioSource>(other),
      playOnAwake(other.playOnAwake),
      clip_(other.clip_),
      volume_(other.volume_),
      pitch_(other.pitch_),
      loop_(other.loop_),
      group_(other.group_) {}

AudioSource::~AudioSource() {
    // Runs before clip_ is destroyed, so the source has let go of the buffer even if this was the
    // clip's last owner.
    ReleaseBackend();
}

void AudioSource::setVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    if (source_) alSourcef(source_, AL_GAIN, heardVolume());
}

// The lower limit also keeps the division by pitch_ in Play finite.
void AudioSource::setPitch(float p) {
    // OpenAL refuses a pitch of 0 or below; a tiny pitch is as close as it gets.
    pitch_ = std::max(p, 0.01f);
    if (source_) alSourcef(source_, AL_PITCH, pitch_);
}

void AudioSource::setLoop(bool l) {
    loop_ = l;
    if (source_) alSourcei(source_, AL_LOOPING, l ? AL_TRUE : AL_FALSE);
}

void AudioSource::Play() {
    if (!clip_) return;
    nullEndTime_ = -1;
    if (AudioDevice::isOpen()) {
        const unsigned buffer = AudioDevice::BufferFor(*clip_);
        if (!source_ && buffer) {
            ALuint s = 0;
            alGetError();
            alGenSources(1, &s);
            if (alGetError() == AL_NO_ERROR) {
                source_ = s;
                AudioDevice::Register(this);
                Live().push_back(this);
            }
        }
        if (source_ && buffer) {
            // OpenAL refuses a new buffer on a source that is playing, so it is stopped first.
            alSourceStop(source_);
            alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer));
            alSourcef(source_, AL_GAIN, heardVolume());
            alSourcef(source_, AL_PITCH, pitch_);
            alSourcei(source_, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
            alSourcePlay(source_);
            return;
        }
    }
    // Silent: the clip "plays" for its length at this pitch, forever when looping.
    nullEndTime_ = loop_ ? std::numeric_limits<double>::infinity()
                         : Time::realtimeSinceStartup() + clip_->length() / pitch_;
}

void AudioSource::Stop() {
    nullEndTime_ = -1;
    if (source_) alSourceStop(source_);
}

// On the silent clock a 3 second clip at pitch 1.5 counts as playing for 2 seconds. The value -1
// lies before any real time and so reads as stopped.
bool AudioSource::isPlaying() const {
    if (source_) {
        ALint state = AL_STOPPED;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }
    return Time::realtimeSinceStartup() < nullEndTime_;
}

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

// A sound cut off here counts as ended, since Play left the silent clock at -1.
void AudioSource::ReleaseBackend() {
    if (!source_) return;
    if (AudioDevice::isOpen()) {
        ALuint s = source_;
        alSourceStop(s);
        alDeleteSources(1, &s);
    }
    source_ = 0;
    AudioDevice::Unregister(this);
    Live().erase(std::remove(Live().begin(), Live().end(), this), Live().end());
}

void AudioSource::DetachBuffer(unsigned buffer) {
    if (!source_) return;
    ALint current = 0;
    // Asks OpenAL and not clip_, because setClip may have changed the clip while the old buffer is
    // still attached.
    alGetSourcei(source_, AL_BUFFER, &current);
    if (static_cast<unsigned>(current) == buffer) {
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
    }
}

}  // namespace vel
