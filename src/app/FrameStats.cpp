// Frame-time figures of one run.
#include "app/FrameStats.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vel {

FrameStats::Summary FrameStats::Summarize() const {
    Summary s;
    s.frames = ms_.size();
    if (ms_.empty()) return s;
    std::vector<double> sorted = ms_;
    std::sort(sorted.begin(), sorted.end());
    // Nearest rank: the smallest time that at least p of the frames do not exceed.
    auto rank = [&](double p) {
        size_t k = size_t(std::ceil(p * double(sorted.size())));
        return sorted[std::clamp<size_t>(k, 1, sorted.size()) - 1];
    };
    s.p50 = rank(0.50);
    s.p99 = rank(0.99);
    double total = 0;
    for (double v : ms_) total += v;
    s.fps = total > 0 ? 1000.0 * double(ms_.size()) / total : 0.0;
    s.slow =
        size_t(std::count_if(ms_.begin(), ms_.end(), [](double v) { return v > kSlowFrameMs; }));
    return s;
}

std::string FrameStats::Line() const {
    const Summary s = Summarize();
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "frame-stats: frames %zu fps %.1f p50 %.2f ms p99 %.2f ms over20ms %zu", s.frames,
                  s.fps, s.p50, s.p99, s.slow);
    return buf;
}

}  // namespace vel
