// NewBehaviourScript: the ad coordinator's remote configuration — the five ad ids read
// once per start from the "ADS" node the operator publishes (<configBase>/ADS.json).
// The ad loads that follow the read are hooks the ad networks' code fills in.
#pragma once

#include "platform/core/Component.hpp"
#include "platform/io/JsonFwd.hpp"
#include "platform/net/HttpClient.hpp"

#include <functional>
#include <memory>
#include <string>

namespace vel {

class NewBehaviourScript : public vel::Behaviour<NewBehaviourScript> {
  public:
    // The node's five leaves (all texts), in the order they are read.
    std::string primaryInterstitial;  // ADS/primary/intestetial
    std::string primaryVideo;         // ADS/primary/video
    std::string secondInterstitial;   // ADS/second/intestetial
    std::string secondVideo;          // ADS/second/video
    std::string fallbackId;           // ADS/fallback/id

    // Started once, in this order, after all five values arrived. Empty hooks are skipped.
    struct AdLoads {
        std::function<void()> initFallback;
        std::function<void()> requestPrimaryInterstitial;
        std::function<void()> requestPrimaryVideo;
        std::function<void()> loadSecondVideo;
        std::function<void()> loadSecondInterstitial;
    } adLoads;

    // The one coordinator of the process (nullptr before the first has started).
    [[nodiscard]] static NewBehaviourScript* Instance() { return instance_; }

    // Single instance kept across scene loads (a later copy destroys its object), then
    // RetrieveData().
    void Start() override;
    void OnDestroy() override;

    // Starts the one read of the node.
    void RetrieveData();
    // What the read delivered: stores the leaves in order, stopping at the first one that
    // is missing, and starts the ad loads only when all five arrived. False when a leaf
    // was missing.
    bool HandleRetrievedData(const vel::Json& node);

    // Where the node is read from: <configBase>/ADS.json; empty without a configBase.
    [[nodiscard]] static std::string NodeUrl();

    // True once the read has completed (successfully or not).
    [[nodiscard]] bool readFinished() const { return readFinished_; }

    // Writes the five current values back to their paths (no operation of the game calls
    // it; kept for the operator's tools). Logs "data saved" once the service took them.
    void SaveDatta();
    // Whether the last SaveDatta has finished, and whether the service took the values.
    [[nodiscard]] bool saveFinished() const { return saveFinished_; }
    [[nodiscard]] bool saved() const { return saved_; }

    // Real seconds between two looks at the node for changes.
    float changeCheckSeconds = 300.0f;

  private:
    vel::Routine ReadRoutine();
    vel::Routine WatchRoutine();
    vel::Routine SaveRoutine();
    std::shared_ptr<vel::HttpRequest> saveRequest_;  // shared: components are copyable
    bool saveFinished_ = false;
    bool saved_ = false;
    // The loads that follow the ids' arrival, in their order, once per start.
    void StartAdLoads();
    bool loadsStarted_ = false;
    bool readStarted_ = false;
    bool readFinished_ = false;
    static inline NewBehaviourScript* instance_ = nullptr;
};

}  // namespace vel
