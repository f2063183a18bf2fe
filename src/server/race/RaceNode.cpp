// The node: its loops, their threads, the shared directory and the summed status.
#include "server/race/RaceNode.hpp"

#include <cassert>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/io/Log.hpp"
#include "server/race/RedisDirectory.hpp"

namespace vel::race {

RaceNode::RaceNode(RaceServiceConfig config) : config_(std::move(config)) {}

// Threads must be joined before the members go, since destroying a joinable std::thread ends the
// process.
RaceNode::~RaceNode() {
    Stop();
    if (redis_) redis_->Stop();
}

// Returns nothing on success and the error text otherwise. The room table comes first because the
// Redis node and the local directories refer to it; the loops follow, and Redis is started last.
std::optional<std::string> RaceNode::Start() {
    assert(loops_.empty() && "RaceNode::Start called twice");
    if (auto err = ValidateConfig(config_)) return *err;
    const std::size_t n = config_.EffectiveThreads();
    rooms_ = std::make_unique<NodeRooms>(n);
    if (!config_.redis.empty()) {
        RedisSettings rs;
        ParseHostPort(config_.redis, rs.host, rs.port);
        rs.prefix = config_.redisPrefix;
        rs.publicHost = config_.publicHost.empty() ? config_.host : config_.publicHost;
        rs.ttlMs = config_.nodeTtlMs;
        rs.nodeId = config_.nodeId;
        // Without a configured id, one is made from host, port and a random tag, for example
        // "race1:7000-0003fa2c". The tag is eight hex digits, which with the terminator fill the
        // nine bytes, and the host is cut to 20 characters.
        if (rs.nodeId.empty()) {
            char tag[9];
            std::snprintf(tag, sizeof tag, "%08x", std::random_device{}());
            rs.nodeId =
                rs.publicHost.substr(0, 20) + ":" + std::to_string(config_.port) + "-" + tag;
        }
        // The load is summed anew at each call, so it follows the loops added after this point.
        redis_ = std::make_unique<RedisNode>(rs, *rooms_, [this] {
            auto s = stats();
            return RedisNode::Load{s.peers, s.rooms};
        });
    }
    auto status = [this] { return StatusJson(); };
    for (std::size_t i = 0; i < n; ++i) {
        RaceServiceConfig lc = config_;
        // Each loop gets its own port: base 7000 with three loops gives 7000, 7001 and 7002. A
        // port of 0 is passed on unchanged to every loop.
        if (config_.port != 0) lc.port = static_cast<std::uint16_t>(config_.port + i);
        std::unique_ptr<RoomDirectory> dir =
            redis_ ? redis_->MakeDirectory() : std::make_unique<LocalDirectory>(*rooms_);
        // Each loop is given the node-wide status function, so its answer covers all loops and not
        // just itself.
        auto loop = std::make_unique<RaceService>(lc, std::move(dir), static_cast<int>(i), status);
        if (auto err = loop->Start()) {
            // Drops the loops that had already started, so a failed Start leaves loops_ empty, as
            // the assert at the top expects.
            loops_.clear();
            return err;
        }
        // The port is read back from the started loop, because with a configured 0 it is not known
        // earlier.
        rooms_->SetLoopPort(static_cast<int>(i), loop->port());
        loops_.push_back(std::move(loop));
    }
    if (redis_) {
        if (auto err = redis_->Start()) {
            loops_.clear();
            return err;
        }
    }
    log::Info("race", "node serving on {} loop{} from port {}{}", n, n == 1 ? "" : "s",
              loops_.front()->port(), redis_ ? " with the Redis room directory" : "");
    return std::nullopt;
}

void RaceNode::RunInBackground() {
    assert(!loops_.empty() && "RaceNode::RunInBackground before Start");
    // Stop leaves the flag true, so it is cleared before any thread can look at it.
    stop_.store(false);
    // The threads hold plain pointers into loops_, so the loops must outlive them: join before
    // clearing.
    for (auto& loop : loops_) threads_.emplace_back([this, l = loop.get()] { l->Run(stop_); });
}

// Here stop is the caller's flag, not the member stop_ that the loops watch. It is polled every 20
// ms, and Stop then passes the request on to the loops.
void RaceNode::Run(const std::atomic<bool>& stop) {
    RunInBackground();
    while (!stop.load(std::memory_order_relaxed))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Stop();
}

// Can be called again without harm to the threads, as the list is empty after the first call. The
// loops themselves are kept, so stats() still has something to sum.
void RaceNode::Stop() {
    stop_.store(true);
    for (auto& t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
    if (redis_) redis_->Stop();
}

// The loops are read one after another, so while they run the sum is not a picture of a single
// instant.
RaceService::Stats RaceNode::stats() const {
    RaceService::Stats sum;
    for (const auto& loop : loops_) {
        const auto s = loop->stats();
        sum.framesRelayed += s.framesRelayed;
        sum.framesSuperseded += s.framesSuperseded;
        sum.framesDropped += s.framesDropped;
        sum.callsRelayed += s.callsRelayed;
        sum.callsDropped += s.callsDropped;
        sum.peersBroken += s.peersBroken;
        sum.redirects += s.redirects;
        sum.peers += s.peers;
        sum.rooms += s.rooms;
        sum.inLobby += s.inLobby;
        sum.inRooms += s.inRooms;
    }
    return sum;
}

std::string RaceNode::StatusJson() const {
    const auto s = stats();
    nlohmann::json rooms = nlohmann::json::array();
    for (const auto& e : rooms_->Snapshot(1000))  // keeps the reply within one message
        rooms.push_back({{"name", e.name},
                         {"players", e.players},
                         {"maxPlayers", e.maxPlayers},
                         {"open", e.open},
                         {"master", e.master},
                         {"loop", e.loop}});
    nlohmann::json loops = nlohmann::json::array();
    for (const auto& loop : loops_) {
        const auto ls = loop->stats();
        loops.push_back({{"port", loop->port()}, {"peers", ls.peers}, {"rooms", ls.rooms}});
    }
    // The value of roomCount is summed from the loops while the rooms list comes from the capped
    // snapshot, so the two can differ.
    nlohmann::json j = {
        {"service", "velmora-race"},
        {"gameVersion", config_.gameVersion},
        {"protocol", kProtocolVersion},
        {"peers", s.peers},
        {"playersInLobby", s.inLobby},
        {"playersInRooms", s.inRooms},
        {"roomCount", s.rooms},
        {"rooms", rooms},
        {"loops", loops},
        {"framesRelayed", s.framesRelayed},
        {"framesSuperseded", s.framesSuperseded},
        {"callsRelayed", s.callsRelayed},
        {"callsDropped", s.callsDropped},
        {"peersDisconnectedForLimits", s.peersBroken},
        {"redirects", s.redirects},
    };
    if (redis_) j["node"] = redis_->settings().nodeId;
    // Writes compact JSON, and the replace handler turns invalid UTF-8, such as in a room name,
    // into the replacement character where the default would throw.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace vel::race
