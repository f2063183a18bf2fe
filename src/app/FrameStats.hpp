// Frame-time figures of one run: how long each frame took on the wall clock, summed up
// in one line at exit (--frame-stats).
#pragma once

#include <string>
#include <vector>

namespace vel {

class FrameStats {
  public:
    // Frames slower than this count as missed at 60 frames a second with some slack.
    static constexpr double kSlowFrameMs = 20.0;

    // One frame's work, in milliseconds.
    void Add(double ms) { ms_.push_back(ms); }
    [[nodiscard]] size_t frames() const { return ms_.size(); }

    struct Summary {
        size_t frames = 0;
        double fps = 0;  // frames per second of frame work
        double p50 = 0, p99 = 0;
        size_t slow = 0;  // frames over kSlowFrameMs
    };
    [[nodiscard]] Summary Summarize() const;
    // "frame-stats: frames 600 fps 71.3 p50 13.2 ms p99 19.8 ms over20ms 3"
    [[nodiscard]] std::string Line() const;

  private:
    std::vector<double> ms_;
};

}  // namespace vel
