// The room directory of many race nodes, kept in Redis. Each node registers itself (public
// host, load) under a key with a time to live that its heartbeat renews; every room is a key
// naming its node and loop port, and the joinable rooms form one set. A node whose heartbeat
// stops disappears when its key expires; its rooms are then ignored, and removed when touched.
// Every command goes out argument by argument (names from players never become command text).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/race/RoomDirectory.hpp"

struct redisContext;
struct redisReply;

namespace vel::race {

struct RedisSettings {
    std::string host = "127.0.0.1";
    std::uint16_t port = 6379;
    std::string prefix = "velmora:race:";
    std::string nodeId;      // unique per running node
    std::string publicHost;  // where players reach this node
    std::uint32_t ttlMs = 3000;
    std::uint32_t timeoutMs = 500;  // per command; a stuck Redis never holds a loop longer
};

// One connection, used from one thread; reconnects on the next command after a failure.
class RedisLink {
  public:
    explicit RedisLink(const RedisSettings& settings);
    ~RedisLink();
    RedisLink(const RedisLink&) = delete;
    RedisLink& operator=(const RedisLink&) = delete;

    struct ReplyDeleter {
        void operator()(redisReply* r) const;
    };
    using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

    // Nothing when Redis cannot be reached or answers with an error (logged).
    Reply Command(const std::vector<std::string>& args);
    const std::string& lastError() const { return error_; }

  private:
    bool Ensure();
    RedisSettings settings_;
    redisContext* ctx_ = nullptr;
    std::string error_;
    std::chrono::steady_clock::time_point retryAt_{};
};

// The node's registration and heartbeat, on a thread of its own.
class RedisNode {
  public:
    struct Load {
        std::size_t peers = 0;
        std::size_t rooms = 0;
    };
    RedisNode(RedisSettings settings, NodeRooms& rooms, std::function<Load()> load);
    ~RedisNode();
    RedisNode(const RedisNode&) = delete;
    RedisNode& operator=(const RedisNode&) = delete;

    // Registers the node once (an error text when Redis does not answer) and starts the beat.
    std::optional<std::string> Start();
    // Stops the heartbeat and removes the node's key.
    void Stop();
    std::unique_ptr<RoomDirectory> MakeDirectory();
    const RedisSettings& settings() const { return settings_; }

  private:
    bool Beat(RedisLink& link);
    RedisSettings settings_;
    NodeRooms& rooms_;
    std::function<Load()> load_;
    std::thread thread_;
    std::mutex mu_;
    std::condition_variable wake_;
    bool stopping_ = false;
};

class RedisDirectory final : public RoomDirectory {
  public:
    RedisDirectory(const RedisSettings& settings, NodeRooms& rooms);
    DirectoryAnswer Claim(const RoomEntry& room) override;
    void Update(const RoomEntry& room) override;
    void Release(const std::string& name) override;
    DirectoryAnswer Locate(const std::string& name, int selfLoop, RoomPlace& out) override;
    DirectoryAnswer PickJoinable(int selfLoop, RoomPlace& out) override;
    std::vector<RoomInfo> List(std::size_t max) override;
    int LoopForNewRoom(int selfLoop, const std::string& name) override {
        return rooms_.LoopForNewRoom(selfLoop, name);
    }
    std::uint16_t LoopPort(int loop) override { return rooms_.LoopPort(loop); }
    std::string FreshRoomName() override;

  private:
    std::vector<std::string> RoomFields(const RoomEntry& room) const;
    const RedisSettings& settings_;
    NodeRooms& rooms_;
    RedisLink link_;
    std::mt19937 rng_;
};

}  // namespace vel::race
