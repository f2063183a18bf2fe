// The node's rooms and the directory of a node on its own.
#include "server/race/RoomDirectory.hpp"

#include <algorithm>
#include <cassert>
#include <functional>

namespace vel::race {

// Keeps one table of the node's rooms behind a mutex, beside a dense list of the names that can be
// joined, so that a random pick needs no search. Claim adds a room, Update replaces its entry and
// Release drops it; each goes through SetJoinable under the same lock, so the list follows the
// table. LocalDirectory passes a loop's questions to that table and turns the entries it finds
// into places through PlaceOnNode.
NodeRooms::NodeRooms(std::size_t loops) : ports_(loops) {
    assert(loops > 0 && "a node runs at least one loop");
}

void NodeRooms::SetLoopPort(int loop, std::uint16_t port) {
    ports_.at(static_cast<std::size_t>(loop)).store(port);
}

std::uint16_t NodeRooms::LoopPort(int loop) const {
    return ports_.at(static_cast<std::size_t>(loop)).load();
}

// The caller holds mu_. Asking for the state a name already has changes nothing.
void NodeRooms::SetJoinable(const std::string& name, bool joinable) {
    auto it = joinableAt_.find(name);
    if (joinable && it == joinableAt_.end()) {
        joinableAt_.emplace(name, joinable_.size());
        joinable_.push_back(name);
    } else if (!joinable && it != joinableAt_.end()) {
        const std::size_t at = it->second;
        joinableAt_.erase(it);
        // The last name fills the hole: removing A from [A, B, C] leaves [C, B] with C now at 0.
        // When the name is itself the last, this step would put its erased index back.
        if (at + 1 != joinable_.size()) {
            joinable_[at] = std::move(joinable_.back());
            joinableAt_[joinable_[at]] = at;
        }
        joinable_.pop_back();
    }
}

bool NodeRooms::Claim(const RoomEntry& room) {
    std::lock_guard lock(mu_);
    // try_emplace leaves an existing entry untouched, so a second claim cannot overwrite the
    // first.
    auto [it, fresh] = rooms_.try_emplace(room.name, room);
    if (!fresh) return false;
    SetJoinable(room.name, room.Joinable());
    return true;
}

void NodeRooms::Update(const RoomEntry& room) {
    std::lock_guard lock(mu_);
    auto it = rooms_.find(room.name);
    // An update that arrives after the release must not bring the room back.
    if (it == rooms_.end()) return;
    it->second = room;
    SetJoinable(room.name, room.Joinable());
}

void NodeRooms::Release(const std::string& name) {
    std::lock_guard lock(mu_);
    auto it = rooms_.find(name);
    if (it == rooms_.end()) return;
    // Each listed name needs an entry in rooms_, because PickJoinable looks it up with at(), which
    // throws when there is none.
    SetJoinable(name, false);
    rooms_.erase(it);
}

std::optional<RoomEntry> NodeRooms::Find(const std::string& name) const {
    std::lock_guard lock(mu_);
    auto it = rooms_.find(name);
    if (it == rooms_.end()) return std::nullopt;
    // A copy, since another loop may change or erase the entry once the lock is gone.
    return it->second;
}

std::optional<RoomEntry> NodeRooms::PickJoinable(int exceptLoop, std::mt19937& rng) const {
    std::lock_guard lock(mu_);
    if (joinable_.empty()) return std::nullopt;
    // A few random draws find another loop's room quickly; the scan settles the rare rest.
    for (int tries = 0; tries < 8; ++tries) {
        const auto& name =
            joinable_[std::uniform_int_distribution<std::size_t>(0, joinable_.size() - 1)(rng)];
        const RoomEntry& e = rooms_.at(name);
        if (e.loop != exceptLoop) return e;
    }
    // Reaching the end proves that every joinable room is on exceptLoop.
    for (const auto& name : joinable_) {
        const RoomEntry& e = rooms_.at(name);
        if (e.loop != exceptLoop) return e;
    }
    return std::nullopt;
}

int NodeRooms::LoopForNewRoom(int self, const std::string& name) const {
    if (name.empty() || ports_.size() == 1) return self;
    // With 4 loops, a name hashing to 10 goes to loop 2.
    return static_cast<int>(std::hash<std::string>{}(name) % ports_.size());
}

std::vector<RoomInfo> NodeRooms::List(std::size_t max) const {
    std::lock_guard lock(mu_);
    std::vector<RoomInfo> out;
    for (const auto& [name, e] : rooms_) {
        if (out.size() >= max) break;
        // Closed rooms do not count against max; full ones are listed while open. The map's order
        // makes a short list keep the first names.
        if (e.open) out.push_back({name, e.players, e.maxPlayers, e.open});
    }
    return out;
}

std::vector<RoomEntry> NodeRooms::Snapshot(std::size_t max) const {
    std::lock_guard lock(mu_);
    std::vector<RoomEntry> out;
    for (const auto& [name, e] : rooms_) {
        if (out.size() >= max) break;
        out.push_back(e);
    }
    return out;
}

std::size_t NodeRooms::size() const {
    std::lock_guard lock(mu_);
    return rooms_.size();
}

void PlaceOnNode(const NodeRooms& rooms, const RoomEntry& e, RoomPlace& out) {
    out.loop = e.loop;
    // The caller may reuse `out`, and a host left from another node would send players there.
    out.host.clear();
    out.port = rooms.LoopPort(e.loop);
    out.room = e.name;
    out.players = e.players;
    out.maxPlayers = e.maxPlayers;
    out.open = e.open;
}

LocalDirectory::LocalDirectory(NodeRooms& rooms) : rooms_(rooms), rng_(std::random_device{}()) {}

DirectoryAnswer LocalDirectory::Claim(const RoomEntry& room) {
    return rooms_.Claim(room) ? DirectoryAnswer::Ok : DirectoryAnswer::Taken;
}

DirectoryAnswer LocalDirectory::Locate(const std::string& name, int, RoomPlace& out) {
    auto e = rooms_.Find(name);
    if (!e) return DirectoryAnswer::Missing;
    PlaceOnNode(rooms_, *e, out);
    return DirectoryAnswer::Ok;
}

DirectoryAnswer LocalDirectory::PickJoinable(int selfLoop, RoomPlace& out) {
    auto e = rooms_.PickJoinable(selfLoop, rng_);
    if (!e) return DirectoryAnswer::Missing;
    PlaceOnNode(rooms_, *e, out);
    return DirectoryAnswer::Ok;
}

std::string LocalDirectory::FreshRoomName() {
    return "Room-" + std::to_string(rooms_.NextRoomNumber());
}

}  // namespace vel::race
