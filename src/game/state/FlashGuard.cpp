// FlashGuard: a short window of recent toggle times per effect.
#include "game/state/FlashGuard.hpp"

#include "platform/core/Time.hpp"
#include "platform/io/Json.hpp"

#include <algorithm>
#include <deque>
#include <map>

namespace vel::FlashGuard {
namespace {

struct Record {
    std::deque<double> recent;  // unscaled times of the toggles within the last second
    int toggles = 0;
    int maxPerSecond = 0;
};

std::map<std::string, Record>& Records() {
    static std::map<std::string, Record> records;
    return records;
}

}  // namespace

bool Allow(const std::string& name) {
    // Unscaled time: a paused game still shows its blinking pages.
    const double now = vel::Time::unscaledTime();
    Record& r = Records()[name];
    while (!r.recent.empty() && now - r.recent.front() >= 1.0) r.recent.pop_front();
    if (static_cast<int>(r.recent.size()) >= kMaxPerSecond) return false;
    r.recent.push_back(now);
    ++r.toggles;
    r.maxPerSecond = std::max(r.maxPerSecond, static_cast<int>(r.recent.size()));
    return true;
}

vel::Json Dump() {
    vel::Json j = vel::Json::object();
    for (const auto& [name, r] : Records())
        j[name] = {{"toggles", r.toggles}, {"maxPerSecond", r.maxPerSecond}};
    return j;
}

void Reset() {
    Records().clear();
}

}  // namespace vel::FlashGuard
