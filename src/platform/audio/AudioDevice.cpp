// OpenAL Soft device and context, and the buffers and sources living on them.
#include "platform/audio/AudioDevice.hpp"

#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/io/Log.hpp"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <vector>

namespace vel {
namespace {

// Holds the one OpenAL device and context of the process, together with lists of the clips and
// sources that own objects on it. A non-null context is what counts as open. BufferFor uploads a
// clip on first use and lists it, and Close walks the lists to release what is there. The lists
// hold plain pointers and own nothing, so clips and sources have to take themselves off: a clip's
// destructor calls ForgetClip, and a source calls Unregister when it releases its backend.
struct DeviceState {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::vector<AudioClip*> clips;  // clips with a buffer on the device
    std::vector<AudioSource*> sources;
    float master = 1.0f;
};

DeviceState& D() {
    static DeviceState d;
    return d;
}

}  // namespace

bool AudioDevice::Open() {
    DeviceState& d = D();
    // A repeated call keeps the open device.
    if (d.context) return true;
    d.device = alcOpenDevice(nullptr);
    if (!d.device) {
        log::Warn("Audio", "no sound device opened; the game runs silent");
        return false;
    }
    d.context = alcCreateContext(d.device, nullptr);
    if (!d.context || !alcMakeContextCurrent(d.context)) {
        log::Warn("Audio", "could not create a sound context; the game runs silent");
        // The context exists here if only making it current failed. Both pointers end up null, so
        // Open can be tried again.
        if (d.context) alcDestroyContext(d.context);
        alcCloseDevice(d.device);
        d.context = nullptr;
        d.device = nullptr;
        return false;
    }
    // The volume may have been set while no device was open; the stored value takes effect here.
    alListenerf(AL_GAIN, d.master);
    const ALCchar* name = alcGetString(d.device, ALC_DEVICE_SPECIFIER);
    log::Info("Audio", "sound device: {}", name ? name : "(unnamed)");
    return true;
}

void AudioDevice::Close() {
    DeviceState& d = D();
    if (!d.context) return;
    for (AudioSource* s : d.sources) s->ReleaseBackend();
    for (AudioClip* c : d.clips) {
        ALuint b = c->buffer();
        alDeleteBuffers(1, &b);
        // The clip outlives the device, and a zero handle makes BufferFor upload it again after
        // the next Open.
        c->setBuffer(0);
    }
    d.clips.clear();
    // The context is released as current before it is destroyed, and the device is closed last
    // because the context belongs to it.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(d.context);
    alcCloseDevice(d.device);
    d.context = nullptr;
    d.device = nullptr;
}

bool AudioDevice::isOpen() {
    return D().context != nullptr;
}

void AudioDevice::SetMasterVolume(float volume) {
    D().master = std::clamp(volume, 0.0f, 1.0f);
    if (isOpen()) alListenerf(AL_GAIN, D().master);
}

// Zero means no device or a failed upload; AudioSource::Play creates no backend source in that
// case.
unsigned AudioDevice::BufferFor(AudioClip& clip) {
    if (!isOpen()) return 0;
    if (clip.buffer() != 0) return clip.buffer();
    ALuint b = 0;
    // Clears an older error, so the check below reports on these calls alone.
    alGetError();
    alGenBuffers(1, &b);
    alBufferData(b, AL_FORMAT_MONO16, clip.samples().data(),
                 static_cast<ALsizei>(clip.samples().size() * sizeof(int16_t)), clip.sampleRate());
    if (alGetError() != AL_NO_ERROR) {
        log::Warn("Audio", "could not upload clip {}", clip.name());
        alDeleteBuffers(1, &b);
        return 0;
    }
    clip.setBuffer(b);
    D().clips.push_back(&clip);
    return b;
}

void AudioDevice::ForgetClip(AudioClip& clip) {
    auto& clips = D().clips;
    auto it = std::find(clips.begin(), clips.end(), &clip);
    // A clip that was never uploaded, or whose buffer went with Close, is not listed and needs no
    // work.
    if (it == clips.end()) return;
    clips.erase(it);
    if (isOpen() && clip.buffer() != 0) {
        // A source still holding the buffer would keep it alive: detach it first.
        for (AudioSource* s : D().sources) s->DetachBuffer(clip.buffer());
        ALuint b = clip.buffer();
        alDeleteBuffers(1, &b);
    }
    clip.setBuffer(0);
}

void AudioDevice::Register(AudioSource* source) {
    D().sources.push_back(source);
}

void AudioDevice::Unregister(AudioSource* source) {
    auto& v = D().sources;
    v.erase(std::remove(v.begin(), v.end(), source), v.end());
}

}  // namespace vel
