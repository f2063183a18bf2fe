// A race node: N event loops on one machine, each its own RaceService with its own ENet host
// on its own port (base port + i), sharing the node's room directory. Rooms and their peers
// belong to one loop; the relay path of a loop takes no lock.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/race/RaceService.hpp"
#include "server/race/RaceServiceConfig.hpp"
#include "server/race/RoomDirectory.hpp"

namespace vel::race {

class RedisNode;

class RaceNode {
  public:
    explicit RaceNode(RaceServiceConfig config);
    ~RaceNode();
    RaceNode(const RaceNode&) = delete;
    RaceNode& operator=(const RaceNode&) = delete;

    // Binds every loop's port (and registers with Redis when set); an error text on failure.
    std::optional<std::string> Start();
    // Runs every loop on its own thread until `stop` is set, then says goodbye to every peer.
    void Run(const std::atomic<bool>& stop);
    // Starts the loops' threads and returns; Stop() ends them.
    void RunInBackground();
    void Stop();

    std::size_t loops() const { return loops_.size(); }
    std::uint16_t port(std::size_t loop = 0) const { return loops_.at(loop)->port(); }
    // Counters summed over the loops; callable from any thread.
    RaceService::Stats stats() const;
    std::string StatusJson() const;
    const NodeRooms& rooms() const { return *rooms_; }

  private:
    RaceServiceConfig config_;
    std::unique_ptr<NodeRooms> rooms_;
    std::unique_ptr<RedisNode> redis_;
    std::vector<std::unique_ptr<RaceService>> loops_;
    std::vector<std::thread> threads_;
    std::atomic<bool> stop_{false};
};

}  // namespace vel::race
