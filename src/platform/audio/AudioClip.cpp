// Sounds made at start: samples plus the device buffer they were uploaded to.
#include "platform/audio/AudioClip.hpp"

#include "platform/audio/AudioDevice.hpp"

#include <cassert>

namespace vel {

AudioClip::AudioClip(std::string name, std::vector<int16_t> samples, int sampleRate)
    : name_(std::move(name)), samples_(std::move(samples)), sampleRate_(sampleRate) {
    assert(sampleRate_ > 0 && "AudioClip needs a positive sample rate");
}

AudioClip::~AudioClip() {
    AudioDevice::ForgetClip(*this);
}

float AudioClip::length() const {
    return sampleRate_ > 0 ? static_cast<float>(samples_.size()) / static_cast<float>(sampleRate_)
                           : 0.0f;
}

}  // namespace vel
