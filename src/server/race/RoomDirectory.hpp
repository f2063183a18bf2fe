// Where the rooms are: the rooms of this node for all its event loops (one mutex, taken when a
// room is made, joined, left, closed or matched, never per frame), and the per-loop view each
// loop asks (this node only, or the node's rooms plus the shared Redis directory).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/RaceProtocol.hpp"

namespace vel::race {

struct RoomEntry {
    std::string name;
    int loop = 0;
    std::uint8_t players = 0;
    std::uint8_t maxPlayers = 2;
    bool open = true;
    std::uint32_t master = 0;
    bool Joinable() const { return open && players < maxPlayers; }
};

// Where a room lives: a loop of this node (loop >= 0) or another node (host and port).
struct RoomPlace {
    int loop = -1;
    std::string host;  // another node's public host; empty for a loop of this node
    std::uint16_t port = 0;
    std::string room;
    std::uint8_t players = 0;
    std::uint8_t maxPlayers = 2;
    bool open = true;
};

enum class DirectoryAnswer { Ok, Taken, Missing, Unavailable };

class NodeRooms {
  public:
    explicit NodeRooms(std::size_t loops);

    std::size_t loops() const { return ports_.size(); }
    void SetLoopPort(int loop, std::uint16_t port);
    std::uint16_t LoopPort(int loop) const;

    // False when the name is taken on this node.
    bool Claim(const RoomEntry& room);
    void Update(const RoomEntry& room);
    void Release(const std::string& name);
    std::optional<RoomEntry> Find(const std::string& name) const;
    // A uniformly picked joinable room on a loop other than `exceptLoop`.
    std::optional<RoomEntry> PickJoinable(int exceptLoop, std::mt19937& rng) const;
    // The loop a named room belongs to (its name decides, so every loop agrees at once and a
    // redirected request is never sent on again); a room the service names stays on `self`.
    int LoopForNewRoom(int self, const std::string& name) const;
    std::vector<RoomInfo> List(std::size_t max) const;
    std::vector<RoomEntry> Snapshot(std::size_t max) const;
    std::size_t size() const;
    std::uint64_t NextRoomNumber() { return nextRoomNumber_.fetch_add(1); }

  private:
    void SetJoinable(const std::string& name, bool joinable);

    mutable std::mutex mu_;
    std::map<std::string, RoomEntry> rooms_;
    std::vector<std::string> joinable_;  // names, for an O(1) uniform pick
    std::unordered_map<std::string, std::size_t> joinableAt_;
    std::vector<std::atomic<std::uint16_t>> ports_;
    std::atomic<std::uint64_t> nextRoomNumber_{1};
};

// What one event loop asks about rooms. Each loop owns its own instance, used only on its
// thread (the Redis one holds that loop's connection).
class RoomDirectory {
  public:
    virtual ~RoomDirectory() = default;
    virtual DirectoryAnswer Claim(const RoomEntry& room) = 0;
    virtual void Update(const RoomEntry& room) = 0;
    virtual void Release(const std::string& name) = 0;
    // A room that is not on `selfLoop` of this node; Missing when nobody has it.
    virtual DirectoryAnswer Locate(const std::string& name, int selfLoop, RoomPlace& out) = 0;
    // A joinable room not on `selfLoop`; Missing when there is none.
    virtual DirectoryAnswer PickJoinable(int selfLoop, RoomPlace& out) = 0;
    virtual std::vector<RoomInfo> List(std::size_t max) = 0;
    virtual int LoopForNewRoom(int selfLoop, const std::string& name) = 0;
    virtual std::uint16_t LoopPort(int loop) = 0;
    virtual std::string FreshRoomName() = 0;
};

// One node on its own: the node's rooms are all there is.
class LocalDirectory final : public RoomDirectory {
  public:
    explicit LocalDirectory(NodeRooms& rooms);
    DirectoryAnswer Claim(const RoomEntry& room) override;
    void Update(const RoomEntry& room) override { rooms_.Update(room); }
    void Release(const std::string& name) override { rooms_.Release(name); }
    DirectoryAnswer Locate(const std::string& name, int selfLoop, RoomPlace& out) override;
    DirectoryAnswer PickJoinable(int selfLoop, RoomPlace& out) override;
    std::vector<RoomInfo> List(std::size_t max) override { return rooms_.List(max); }
    int LoopForNewRoom(int selfLoop, const std::string& name) override {
        return rooms_.LoopForNewRoom(selfLoop, name);
    }
    std::uint16_t LoopPort(int loop) override { return rooms_.LoopPort(loop); }
    std::string FreshRoomName() override;

  private:
    NodeRooms& rooms_;
    std::mt19937 rng_;
};

// Fills `out` with a room of this node.
void PlaceOnNode(const NodeRooms& rooms, const RoomEntry& e, RoomPlace& out);

}  // namespace vel::race
