// The game's endpoints, the remote configuration, health, metrics and the HTML page.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "server/leaderboard/DailyPool.hpp"
#include "server/leaderboard/FormParser.hpp"
#include "server/leaderboard/HouseAds.hpp"
#include "server/leaderboard/HttpServer.hpp"
#include "server/leaderboard/Metrics.hpp"
#include "server/leaderboard/RateLimiter.hpp"
#include "server/leaderboard/ScoreStore.hpp"
#include "server/leaderboard/ServerSettings.hpp"
#include "server/leaderboard/VerifierPool.hpp"

namespace vel::leaderboard {

class LeaderboardService {
  public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    LeaderboardService(const ServerSettings& settings, ScoreStore& store, DailyPool& daily,
                       Metrics& metrics);

    // Answers one request; `reply` runs once, possibly on the store's writer thread.
    void Handle(const HttpRequest& request, HttpServer::ReplyFn reply);

    // Tests move the day of the daily records with this.
    void setClock(Clock clock) { clock_ = std::move(clock); }

    // The verifiers that prove daily runs; without them the daily run post answers 503.
    // The pool must be closed before the service goes.
    void setVerifier(VerifierPool* pool) { verifier_ = pool; }

  private:
    using Done = std::function<void(HttpReply)>;
    void PostScore(const Form& form, const std::string& address, Done done);
    HttpReply Ranking(const Form& form, Endpoint which);
    HttpReply Daily(const Form& form, bool missions);
    void DailyRunPost(const Form& form, const std::string& address, Done done);
    HttpReply DailyRunTop(const Form& form);
    HttpReply RemoteConfig() const;
    HttpReply Page(const Form& query);
    HttpReply Invalid(const std::string& why);

    const ServerSettings& settings_;
    ScoreStore& store_;
    DailyPool& daily_;
    Metrics& metrics_;
    RateLimiter perDevice_;
    RateLimiter perAddress_;
    FormParser parser_;
    Clock clock_;
    HouseAds houseAds_;
    VerifierPool* verifier_ = nullptr;
};

}  // namespace vel::leaderboard
