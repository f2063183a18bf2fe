// RankingCache: the world and country top lists served from memory, shared by every player.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "server/leaderboard/ScoreStore.hpp"

namespace vel::leaderboard {

// Wraps a store. The country top list is the most frequent read and is the same for every
// player of a country, so each (table, country) list is read from the database at most once
// per `maxAge`, `depth` rows deep; a read for fewer rows gets the first of them (so a client
// cannot fill memory with one list per limit). A post from this process that enters a cached
// list (or moves a listed device) drops that list before the post is acknowledged, so the
// poster's next read already shows it; posts made by other processes on the same database
// show within `maxAge`.
class RankingCache final : public ScoreStore {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    RankingCache(
        std::unique_ptr<ScoreStore> inner, std::chrono::milliseconds maxAge, int depth,
        Clock clock = [] { return std::chrono::steady_clock::now(); });

    void Submit(ScorePost post, PostDone done) override;
    std::optional<std::vector<RankRow>> WorldTop(std::string_view table, int limit) override;
    std::optional<std::vector<RankRow>> CountryTop(std::string_view table, std::string_view country,
                                                   int limit) override;
    std::optional<std::vector<RankRow>> MultiplayerTop(std::string_view table, int limit) override {
        return inner_->MultiplayerTop(table, limit);
    }
    std::optional<std::vector<std::string>> Countries(std::string_view table) override {
        return inner_->Countries(table);
    }
    std::optional<std::optional<DeviceRow>> FindDevice(std::string_view table,
                                                       std::string_view device) override {
        return inner_->FindDevice(table, device);
    }
    std::optional<std::vector<RankRow>> DailyTop(std::string_view day, int limit) override {
        return inner_->DailyTop(day, limit);
    }
    std::optional<DailyRank> DailyRankOf(std::string_view day, std::string_view device) override {
        return inner_->DailyRankOf(day, device);
    }
    bool Healthy() override { return inner_->Healthy(); }
    void Close() override { inner_->Close(); }

    // Reads that went to the database (tests and metrics).
    [[nodiscard]] std::uint64_t fills() const;

  private:
    struct List {
        std::shared_ptr<const std::vector<RankRow>> rows;  // null: not cached
        std::chrono::steady_clock::time_point readAt;      // when the database read began
        std::uint64_t generation = 0;  // bumped by every drop; a read begun before it is not kept
    };
    using Fetch = std::function<std::optional<std::vector<RankRow>>()>;

    std::optional<std::vector<RankRow>> Cached(std::string_view table, std::string_view country,
                                               int limit, const Fetch& fetch);
    // Drops every list the stored post may have changed. Runs on the writer thread.
    void Stored(const ScorePost& post);
    bool Enters(const List& list, const ScorePost& post) const;
    void Drop(const std::string& table, List& list);

    std::unique_ptr<ScoreStore> inner_;
    std::chrono::milliseconds maxAge_;
    Clock clock_;
    mutable std::shared_mutex mutex_;
    int depth_;
    std::unordered_map<std::string, List> lists_;  // key: table '\n' country ("" for the world)
    // How many cached lists show each table '\n' device, so a listed player's post is found
    // without walking every country's list.
    std::unordered_map<std::string, int> listed_;
    std::atomic<std::uint64_t> fills_{0};
};

}  // namespace vel::leaderboard
