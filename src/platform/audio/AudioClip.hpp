// A sound: mono 16-bit samples at a sample rate, made at start from data/.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vel {

class AudioClip {
  public:
    AudioClip(std::string name, std::vector<int16_t> samples, int sampleRate);
    ~AudioClip();
    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] float length() const;
    [[nodiscard]] const std::vector<int16_t>& samples() const { return samples_; }
    [[nodiscard]] int sampleRate() const { return sampleRate_; }
    // Backend buffer handle (0 on the null device).
    [[nodiscard]] unsigned buffer() const { return buffer_; }
    void setBuffer(unsigned b) { buffer_ = b; }

  private:
    std::string name_;
    std::vector<int16_t> samples_;
    int sampleRate_;
    unsigned buffer_ = 0;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace vel
