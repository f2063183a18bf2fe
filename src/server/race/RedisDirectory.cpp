// The Redis room directory: registration, heartbeat and the room scripts.
#include "server/race/RedisDirectory.hpp"

#include <hiredis/hiredis.h>

#include <charconv>

#include "platform/io/Log.hpp"

namespace vel::race {

namespace {

// Keys: <prefix>node:<id> (hash host, ports, peers, rooms; expires unless renewed),
// <prefix>room:<name> (hash node, port, players, max, open), <prefix>open (set of joinable
// room names), <prefix>roomseq (counter for picked room names).

// A room whose node's key is gone belongs to a dead node: it is treated as missing and deleted.
constexpr const char* kClaimScript = R"(
local cur = redis.call('HGET', KEYS[1], 'node')
if cur and redis.call('EXISTS', ARGV[8] .. cur) == 1 then return 0 end
redis.call('DEL', KEYS[1])
redis.call('HSET', KEYS[1], 'node', ARGV[1], 'port', ARGV[2], 'players', ARGV[3], 'max', ARGV[4], 'open', ARGV[5])
if ARGV[6] == '1' then redis.call('SADD', KEYS[2], ARGV[7]) else redis.call('SREM', KEYS[2], ARGV[7]) end
return 1
)";

// Changes a room only while it still belongs to the calling node. For a deleted room HGET yields
// false, which also differs from the node id, so a late update can neither revive a room nor
// overwrite one another node has claimed. ARGV follows RoomFields; the port in ARGV[2] is not
// rewritten.
constexpr const char* kUpdateScript = R"(
if redis.call('HGET', KEYS[1], 'node') ~= ARGV[1] then return 0 end
redis.call('HSET', KEYS[1], 'players', ARGV[3], 'max', ARGV[4], 'open', ARGV[5])
if ARGV[6] == '1' then redis.call('SADD', KEYS[2], ARGV[7]) else redis.call('SREM', KEYS[2], ARGV[7]) end
return 1
)";

// The owner check keeps a node from deleting a room that another node claimed after this one's key
// had expired. ARGV[2] is the room name here, unlike in the claim and update scripts.
constexpr const char* kReleaseScript = R"(
if redis.call('HGET', KEYS[1], 'node') ~= ARGV[1] then return 0 end
redis.call('DEL', KEYS[1])
redis.call('SREM', KEYS[2], ARGV[2])
return 1
)";

// Returns node, host, port, players, max, open of a live room of another node, or nil.
constexpr const char* kLocateScript = R"(
local r = redis.call('HMGET', KEYS[1], 'node', 'port', 'players', 'max', 'open')
if not r[1] or r[1] == ARGV[2] then return false end
local host = redis.call('HGET', ARGV[1] .. r[1], 'host')
if not host then
  redis.call('DEL', KEYS[1])
  redis.call('SREM', KEYS[2], ARGV[3])
  return false
end
return {r[1], host, r[2], r[3], r[4], r[5]}
)";

// Returns name, node, host, port, players, max, open of a joinable room of another live node.
constexpr const char* kPickScript = R"(
local names = redis.call('SRANDMEMBER', KEYS[1], 16)
for _, name in ipairs(names) do
  local key = ARGV[2] .. name
  local r = redis.call('HMGET', key, 'node', 'port', 'players', 'max', 'open')
  if not r[1] then
    redis.call('SREM', KEYS[1], name)
  elseif r[1] ~= ARGV[3] then
    local host = redis.call('HGET', ARGV[1] .. r[1], 'host')
    if host then return {name, r[1], host, r[2], r[3], r[4], r[5]} end
    redis.call('DEL', key)
    redis.call('SREM', KEYS[1], name)
  end
end
return false
)";

// Returns name, players, max triples of open rooms of other live nodes.
constexpr const char* kListScript = R"(
local names = redis.call('SRANDMEMBER', KEYS[1], tonumber(ARGV[4]))
local out = {}
for _, name in ipairs(names) do
  local r = redis.call('HMGET', ARGV[2] .. name, 'node', 'players', 'max')
  if r[1] and r[1] ~= ARGV[3] and redis.call('EXISTS', ARGV[1] .. r[1]) == 1 then
    table.insert(out, name)
    table.insert(out, r[2])
    table.insert(out, r[3])
  end
end
return out
)";

// Uses the reply's length, so embedded zero bytes survive. Null, nil and other reply types all
// become an empty string.
std::string Str(const redisReply* r) {
    if (!r || (r->type != REDIS_REPLY_STRING && r->type != REDIS_REPLY_STATUS)) return {};
    return std::string(r->str, r->len);
}

// Hash fields arrive as strings even when they hold numbers, so both forms are read. Missing or
// non-numeric values give 0, which the callers rely on when they test the port.
long long Int(const redisReply* r) {
    if (!r) return 0;
    if (r->type == REDIS_REPLY_INTEGER) return r->integer;
    if (r->type == REDIS_REPLY_STRING) {
        long long v = 0;
        std::from_chars(r->str, r->str + r->len, v);
        return v;
    }
    return 0;
}

// Clamps instead of wrapping: 300 becomes 255, where a plain cast would give 44.
std::uint8_t Small(const redisReply* r) {
    const long long v = Int(r);
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace

// ---- link -----------------------------------------------------------------------------------

void RedisLink::ReplyDeleter::operator()(redisReply* r) const {
    freeReplyObject(r);
}

RedisLink::RedisLink(const RedisSettings& settings) : settings_(settings) {}

RedisLink::~RedisLink() {
    if (ctx_) redisFree(ctx_);
}

// Connects on first use and again after a failure, so a RedisLink can be built while Redis is
// down. A hiredis context with err set cannot be used again and is freed before a new one is made.
bool RedisLink::Ensure() {
    if (ctx_ && !ctx_->err) return true;
    if (ctx_) {
        redisFree(ctx_);
        ctx_ = nullptr;
    }
    // After a failure, wait a little before the next try so every request does not pay a
    // connect timeout while Redis is away.
    const auto now = std::chrono::steady_clock::now();
    if (now < retryAt_) return false;
    // Splits milliseconds into seconds and microseconds: 1500 gives 1 and 500000. The same limit
    // serves for connecting and, below, for each command.
    const timeval tv{static_cast<time_t>(settings_.timeoutMs / 1000),
                     static_cast<suseconds_t>((settings_.timeoutMs % 1000) * 1000)};
    ctx_ = redisConnectWithTimeout(settings_.host.c_str(), settings_.port, tv);
    if (!ctx_ || ctx_->err) {
        error_ = ctx_ ? ctx_->errstr : "out of memory";
        log::Warn("race", "Redis at {}:{} unreachable: {}", settings_.host, settings_.port, error_);
        if (ctx_) redisFree(ctx_);
        ctx_ = nullptr;
        retryAt_ = now + std::chrono::milliseconds(250);
        return false;
    }
    redisSetTimeout(ctx_, tv);
    return true;
}

// Blocks until Redis answers or the timeout passes. A null reply stands for no link, a broken link
// or an error from Redis, while a script returning false gives a non-null reply of type nil;
// callers use this to tell "unavailable" from "not found". args must not be empty, since its first
// entry names the command in the log.
RedisLink::Reply RedisLink::Command(const std::vector<std::string>& args) {
    if (!Ensure()) return nullptr;
    std::vector<const char*> argv;
    std::vector<std::size_t> lens;
    argv.reserve(args.size());
    lens.reserve(args.size());
    for (const auto& a : args) {
        // Passing lengths next to the pointers lets room names contain spaces or zero bytes
        // without being split or cut.
        argv.push_back(a.data());
        lens.push_back(a.size());
    }
    Reply reply(static_cast<redisReply*>(
        redisCommandArgv(ctx_, static_cast<int>(argv.size()), argv.data(), lens.data())));
    // hiredis has set err on the context in this case, so the next Ensure reconnects.
    if (!reply) {
        error_ = ctx_->errstr;
        log::Warn("race", "Redis command {} failed: {}", args.front(), error_);
        return nullptr;
    }
    if (reply->type == REDIS_REPLY_ERROR) {
        error_ = Str(reply.get());
        // Str does not accept error replies, so the message is copied from the reply directly.
        if (error_.empty()) error_.assign(reply->str, reply->len);
        log::Warn("race", "Redis refused {}: {}", args.front(), error_);
        return nullptr;
    }
    return reply;
}

// ---- node -----------------------------------------------------------------------------------

RedisNode::RedisNode(RedisSettings settings, NodeRooms& rooms, std::function<Load()> load)
    : settings_(std::move(settings)), rooms_(rooms), load_(std::move(load)) {}

RedisNode::~RedisNode() {
    Stop();
}

// Writes every field again on each beat, so a node whose key has expired is fully registered by
// its next beat. The ports are joined in loop order, as in "7790,7791". All three commands are
// tried even if one fails, and the result is true only if all succeed.
bool RedisNode::Beat(RedisLink& link) {
    const Load load = load_();
    std::string ports;
    for (std::size_t i = 0; i < rooms_.loops(); ++i) {
        if (i) ports += ',';
        ports += std::to_string(rooms_.LoopPort(static_cast<int>(i)));
    }
    const std::string key = settings_.prefix + "node:" + settings_.nodeId;
    auto set = link.Command({"HSET", key, "host", settings_.publicHost, "ports", ports, "peers",
                             std::to_string(load.peers), "rooms", std::to_string(load.rooms)});
    auto ttl = link.Command({"PEXPIRE", key, std::to_string(settings_.ttlMs)});
    auto member = link.Command({"SADD", settings_.prefix + "nodes", settings_.nodeId});
    return set && ttl && member;
}

// The first beat runs on the caller's thread so that an unreachable Redis is returned as an error
// and no thread is started. Later beats call load_ from the heartbeat thread, so it must be
// callable from there.
std::optional<std::string> RedisNode::Start() {
    {
        RedisLink link(settings_);
        if (!Beat(link))
            return "cannot register with Redis at " + settings_.host + ":" +
                   std::to_string(settings_.port) + ": " + link.lastError();
    }
    log::Info("race", "node {} registered in Redis at {}:{} (public host {})", settings_.nodeId,
              settings_.host, settings_.port, settings_.publicHost);
    thread_ = std::thread([this] {
        RedisLink link(settings_);
        // With a ttl of 3000 this beats every 1000 ms, so one lost beat does not expire the node.
        // The minimum of 1 prevents a loop without pauses.
        const auto every =
            std::chrono::milliseconds(std::max<std::uint32_t>(settings_.ttlMs / 3, 1));
        std::unique_lock lock(mu_);
        while (!stopping_) {
            if (wake_.wait_for(lock, every, [this] { return stopping_; })) break;
            // The lock is released during the beat so that Stop can set stopping_ while a Redis
            // call is blocking. A failed beat is simply tried again after the next interval.
            lock.unlock();
            Beat(link);
            lock.lock();
        }
    });
    return std::nullopt;
}

// Does nothing if the heartbeat is not running, so the destructor may call it after an explicit
// Stop.
void RedisNode::Stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mu_);
        stopping_ = true;
    }
    wake_.notify_all();
    // The thread must have ended before the key is deleted, or a beat still under way could
    // register the node again. Once the key is gone, the scripts treat this node's remaining rooms
    // as dead.
    thread_.join();
    RedisLink link(settings_);
    link.Command({"DEL", settings_.prefix + "node:" + settings_.nodeId});
    link.Command({"SREM", settings_.prefix + "nodes", settings_.nodeId});
    log::Info("race", "node {} left the directory", settings_.nodeId);
}

// Each directory opens its own Redis link, because a hiredis context must not be used by several
// threads at once, while all of them work on the same rooms_.
std::unique_ptr<RoomDirectory> RedisNode::MakeDirectory() {
    return std::make_unique<RedisDirectory>(settings_, rooms_);
}

// ---- directory ------------------------------------------------------------------------------

RedisDirectory::RedisDirectory(const RedisSettings& settings, NodeRooms& rooms)
    : settings_(settings), rooms_(rooms), link_(settings), rng_(std::random_device{}()) {}

// The order is a contract with the claim and update scripts, which read these as ARGV[1] to
// ARGV[7]. The open flag is stored in the room's hash, while the joinable flag decides whether the
// name is in the open set.
std::vector<std::string> RedisDirectory::RoomFields(const RoomEntry& room) const {
    return {settings_.nodeId,
            std::to_string(rooms_.LoopPort(room.loop)),
            std::to_string(room.players),
            std::to_string(room.maxPlayers),
            room.open ? "1" : "0",
            room.Joinable() ? "1" : "0",
            room.name};
}

// Claims the name within the node first, which settles a clash between its loops without asking
// Redis, and then across nodes.
DirectoryAnswer RedisDirectory::Claim(const RoomEntry& room) {
    if (!rooms_.Claim(room)) return DirectoryAnswer::Taken;
    std::vector<std::string> args{"EVAL", kClaimScript, "2", settings_.prefix + "room:" + room.name,
                                  settings_.prefix + "open"};
    for (auto& f : RoomFields(room)) args.push_back(std::move(f));
    args.push_back(settings_.prefix + "node:");
    auto reply = link_.Command(args);
    // The local claim is undone on both failures, so the name does not stay blocked here. A null
    // reply means Redis could not be asked; a 0 means a live node holds the room.
    if (!reply || Int(reply.get()) != 1) {
        rooms_.Release(room.name);
        return reply ? DirectoryAnswer::Taken : DirectoryAnswer::Unavailable;
    }
    return DirectoryAnswer::Ok;
}

// The local table is updated whatever Redis answers. Each update carries the room's full state
// rather than a difference, so a later one makes up for one that was lost.
void RedisDirectory::Update(const RoomEntry& room) {
    rooms_.Update(room);
    std::vector<std::string> args{"EVAL", kUpdateScript, "2",
                                  settings_.prefix + "room:" + room.name,
                                  settings_.prefix + "open"};
    for (auto& f : RoomFields(room)) args.push_back(std::move(f));
    link_.Command(args);
}

void RedisDirectory::Release(const std::string& name) {
    rooms_.Release(name);
    link_.Command({"EVAL", kReleaseScript, "2", settings_.prefix + "room:" + name,
                   settings_.prefix + "open", settings_.nodeId, name});
}

// Rooms of this node are answered from memory and keep working without Redis. The script ignores
// rooms listed under this node's id, because the local table has already said they do not exist.
DirectoryAnswer RedisDirectory::Locate(const std::string& name, int, RoomPlace& out) {
    if (auto e = rooms_.Find(name)) {
        PlaceOnNode(rooms_, *e, out);
        return DirectoryAnswer::Ok;
    }
    auto reply = link_.Command({"EVAL", kLocateScript, "2", settings_.prefix + "room:" + name,
                                settings_.prefix + "open",
                                settings_.prefix + "node:", settings_.nodeId, name});
    if (!reply) return DirectoryAnswer::Unavailable;
    // A live room gives exactly six elements: node, host, port, players, max and open. A script
    // result of false arrives as nil and ends here as Missing.
    if (reply->type != REDIS_REPLY_ARRAY || reply->elements != 6) return DirectoryAnswer::Missing;
    auto** el = reply->element;
    // No loop of this node has the index -1; the place is described by host and port instead.
    out.loop = -1;
    out.host = Str(el[1]);
    out.port = static_cast<std::uint16_t>(Int(el[2]));
    out.room = name;
    out.players = Small(el[3]);
    out.maxPlayers = Small(el[4]);
    out.open = Str(el[5]) == "1";
    // Int turns a missing or unreadable port into 0, and no peer may be sent there.
    return out.port ? DirectoryAnswer::Ok : DirectoryAnswer::Missing;
}

// Prefers a room on this node, which spares the player a move to another one. Otherwise the script
// samples up to 16 open names and drops those whose room or node is gone, so Missing speaks for
// that sample only.
DirectoryAnswer RedisDirectory::PickJoinable(int selfLoop, RoomPlace& out) {
    if (auto e = rooms_.PickJoinable(selfLoop, rng_)) {
        PlaceOnNode(rooms_, *e, out);
        return DirectoryAnswer::Ok;
    }
    auto reply =
        link_.Command({"EVAL", kPickScript, "1", settings_.prefix + "open",
                       settings_.prefix + "node:", settings_.prefix + "room:", settings_.nodeId});
    if (!reply) return DirectoryAnswer::Unavailable;
    if (reply->type != REDIS_REPLY_ARRAY || reply->elements != 7) return DirectoryAnswer::Missing;
    auto** el = reply->element;
    out.loop = -1;
    out.room = Str(el[0]);
    out.host = Str(el[2]);
    out.port = static_cast<std::uint16_t>(Int(el[3]));
    out.players = Small(el[4]);
    out.maxPlayers = Small(el[5]);
    out.open = Str(el[6]) == "1";
    return out.port ? DirectoryAnswer::Ok : DirectoryAnswer::Missing;
}

// Local rooms come first and Redis fills only the rest: with max 50 and 12 local rooms it is asked
// for 38. The script skips this node's rooms, so none is listed twice, and without Redis the local
// list still goes out.
std::vector<RoomInfo> RedisDirectory::List(std::size_t max) {
    std::vector<RoomInfo> out = rooms_.List(max);
    if (out.size() >= max) return out;
    auto reply =
        link_.Command({"EVAL", kListScript, "1", settings_.prefix + "open",
                       settings_.prefix + "node:", settings_.prefix + "room:", settings_.nodeId,
                       std::to_string(max - out.size())});
    if (!reply || reply->type != REDIS_REPLY_ARRAY) return out;
    // Reads name, players, max triples; the i + 2 test stops before an incomplete one. The names
    // come from the set of joinable rooms, so the last field is true without being read.
    for (std::size_t i = 0; i + 2 < reply->elements && out.size() < max; i += 3) {
        std::string name = Str(reply->element[i]);
        if (!IsCleanText(name) || name.size() > kMaxNameBytes) continue;
        out.push_back(
            {std::move(name), Small(reply->element[i + 1]), Small(reply->element[i + 2]), true});
    }
    return out;
}

// INCR is atomic, so nodes sharing the prefix draw different numbers. Without Redis the node id in
// the name keeps the local counters of different nodes apart.
std::string RedisDirectory::FreshRoomName() {
    auto reply = link_.Command({"INCR", settings_.prefix + "roomseq"});
    if (reply && reply->type == REDIS_REPLY_INTEGER)
        return "Room-" + std::to_string(reply->integer);
    return "Room-" + settings_.nodeId + "-" + std::to_string(rooms_.NextRoomNumber());
}

}  // namespace vel::race
