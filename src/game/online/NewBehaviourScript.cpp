// NewBehaviourScript: one read of the ad ids and the ad loads it starts.
#include "game/online/NewBehaviourScript.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/io/Json.hpp"
#include "platform/io/Log.hpp"
#include "platform/io/Settings.hpp"
#include "platform/net/HttpClient.hpp"

#include <optional>

namespace vel {

namespace {

constexpr const char* kArea = "RemoteConfig";

// A leaf as text: texts as they are, other values in their JSON form. Nothing when the
// leaf is missing or null.
std::optional<std::string> LeafText(const vel::Json& node, const char* group, const char* key) {
    if (!node.is_object()) return std::nullopt;
    const auto g = node.find(group);
    if (g == node.end() || !g->is_object()) return std::nullopt;
    const auto leaf = g->find(key);
    if (leaf == g->end() || leaf->is_null()) return std::nullopt;
    return leaf->is_string() ? leaf->get<std::string>() : leaf->dump();
}

}  // namespace

void NewBehaviourScript::Start() {
    vel::DontDestroyOnLoad(&gameObject());
    if (instance_ && instance_ != this) {
        vel::Destroy(&gameObject());
        return;
    }
    instance_ = this;
    RetrieveData();
}

void NewBehaviourScript::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

std::string NewBehaviourScript::NodeUrl() {
    std::string base = vel::Settings::Get().configBase;
    if (base.empty()) return {};
    if (base.back() != '/') base.push_back('/');
    return base + "ADS.json";
}

void NewBehaviourScript::RetrieveData() {
    if (readStarted_) return;  // one read per start of the game
    readStarted_ = true;
    // The change handler first, then the one read.
    if (!NodeUrl().empty()) StartRoutine(WatchRoutine());
    StartRoutine(ReadRoutine());
}

vel::Routine NewBehaviourScript::WatchRoutine() {
    // The node is served over HTTP, which pushes nothing: a change shows as a different
    // reply to a later read. It is only reported; the ids stay as first read.
    std::string seen;
    bool failing = false;
    for (;;) {
        vel::HttpRequest request = vel::HttpRequest::Get(NodeUrl());
        co_await vel::WaitRequest(request);
        if (request.hasError()) {
            if (!failing) vel::log::Error(kArea, "{}", request.error());
            failing = true;
        } else {
            if (!seen.empty() && request.text() != seen) vel::log::Error(kArea, "Great");
            seen = request.text();
            failing = false;
        }
        co_await vel::WaitRealSeconds(changeCheckSeconds);
    }
}

void NewBehaviourScript::SaveDatta() {
    // The five values back to their paths. The game's own server serves the node from its
    // operator's settings and takes no writes from players, so there this is refused and
    // logged; a configuration service that accepts it gets "data saved".
    const std::string url = NodeUrl();
    if (url.empty()) return;
    vel::HttpForm form;
    form.Add("primary/intestetial", primaryInterstitial)
        .Add("primary/video", primaryVideo)
        .Add("second/intestetial", secondInterstitial)
        .Add("second/video", secondVideo)
        .Add("fallback/id", fallbackId);
    saveFinished_ = saved_ = false;
    saveRequest_ = std::make_shared<vel::HttpRequest>(vel::HttpRequest::PostForm(url, form));
    StartRoutine(SaveRoutine());
}

vel::Routine NewBehaviourScript::SaveRoutine() {
    const std::shared_ptr<vel::HttpRequest> request = saveRequest_;
    co_await vel::WaitRequest(*request);
    saveFinished_ = true;
    if (request->hasError()) {
        vel::log::Warn(kArea, "saving ADS failed: {}", request->error());
        co_return;
    }
    saved_ = true;
    vel::log::Debug(kArea, "data saved");
}

vel::Routine NewBehaviourScript::ReadRoutine() {
    const std::string url = NodeUrl();
    if (url.empty()) {
        // An offline game has no configuration service to wait for: the networks load
        // with the ids the layout gave (once the wrappers have started, a frame later).
        vel::log::Info(kArea, "no configBase set: ad ids stay as laid out");
        co_await vel::WaitRealSeconds(0.0f);
        readFinished_ = true;
        StartAdLoads();
        co_return;
    }
    vel::HttpRequest request = vel::HttpRequest::Get(url);
    co_await vel::WaitRequest(request);
    readFinished_ = true;
    if (request.hasError()) {
        vel::log::Warn(kArea, "reading ADS failed: {}", request.error());
        co_return;
    }
    const vel::Json node = vel::Json::parse(request.text(), nullptr, false);
    if (node.is_discarded()) {
        vel::log::Warn(kArea, "reading ADS failed: the reply is not JSON");
        co_return;
    }
    HandleRetrievedData(node);
}

bool NewBehaviourScript::HandleRetrievedData(const vel::Json& node) {
    struct Leaf {
        const char* group;
        const char* key;
        std::string* field;
    };
    const Leaf leaves[] = {
        {"primary", "intestetial", &primaryInterstitial},
        {"primary", "video", &primaryVideo},
        {"second", "intestetial", &secondInterstitial},
        {"second", "video", &secondVideo},
        {"fallback", "id", &fallbackId},
    };
    for (const Leaf& leaf : leaves) {
        std::optional<std::string> value = LeafText(node, leaf.group, leaf.key);
        if (!value) {
            // The values read so far stay; the rest, and the ad loads, are not done.
            vel::log::Warn(kArea, "ADS/{}/{} is missing", leaf.group, leaf.key);
            return false;
        }
        *leaf.field = std::move(*value);
        vel::log::Debug(kArea, "ADS/{}/{} = {}", leaf.group, leaf.key, *leaf.field);
    }
    vel::log::Debug(kArea, "data retrieved");
    StartAdLoads();
    return true;
}

void NewBehaviourScript::StartAdLoads() {
    if (loadsStarted_) return;
    loadsStarted_ = true;
    for (const auto* hook :
         {&adLoads.initFallback, &adLoads.requestPrimaryInterstitial, &adLoads.requestPrimaryVideo,
          &adLoads.loadSecondVideo, &adLoads.loadSecondInterstitial}) {
        if (*hook) (*hook)();
    }
}

}  // namespace vel
