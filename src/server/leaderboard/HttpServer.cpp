// HTTP/1.1 front end on Boost.Beast.
#include "server/leaderboard/HttpServer.hpp"

#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <utility>  // before Asio: Boost 1.74 uses std::exchange without it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "platform/io/Log.hpp"

namespace vel::leaderboard {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// A connection as the caps see it. A connection is "waiting" while the server waits for a
// request's bytes (a fresh or keep-alive connection, a header or body on its way) and busy
// while a request is handled and answered.
struct HttpServer::Tracked {
    std::string address;
    // steady-clock ticks since the wait began; 0 while busy
    std::atomic<std::int64_t> waitingSince{0};
    // guarded by Shared::mutex:
    bool counted = false;  // holds a slot under the caps
    bool opened = false;   // was admitted (an evicted one is open but no longer counted)
    std::size_t slot = 0;  // index in Shared::all

    virtual ~Tracked() = default;
    // Called under Shared::mutex: closes the connection soon, on its own loop.
    virtual void Evict() = 0;
};

struct HttpServer::Shared {
    const ServerSettings& settings;
    Metrics& metrics;
    Handler handler;
    std::mutex mutex;
    std::vector<Tracked*> all;  // every counted connection
    std::map<std::string, std::vector<Tracked*>> perAddress;
    std::minstd_rand pick{12345};
    std::size_t largestBody;  // the body limit of the endpoint that allows the most

    Shared(const ServerSettings& s, Metrics& m, Handler h)
        : settings(s),
          metrics(m),
          handler(std::move(h)),
          largestBody(std::max(s.bodyLimit, BodyLimitFor(s, s.basePath + "DailyRunPost"))) {}

    // Counts a new connection; false (and nothing counted) when a cap is reached and nobody
    // can make room. Room is made by closing a connection that is waiting for a request
    // (idle, silent or trickling), never one whose request is being answered:
    // - an address at its cap gives up its longest-waiting connection, so such connections
    //   cannot lock out the players behind one carrier address;
    // - at the total cap, the longest-waiting of a few connections drawn at random (an
    //   approximation of the oldest that costs the same at any number of connections).
    bool Admit(Tracked& t) {
        const std::lock_guard lock(mutex);
        std::vector<Tracked*>& live = perAddress[t.address];
        Tracked* victim = nullptr;
        if (live.size() >= settings.maxConnectionsPerAddress) {
            victim = LongestWaiting(live.begin(), live.end());
            if (!victim) {
                Refused(t.address, Rejection::tooManyConnectionsPerAddress);
                return false;
            }
        } else if (all.size() >= settings.maxConnections) {
            victim = LongestWaitingOfSample();
            if (!victim) {
                Refused(t.address, Rejection::tooManyConnections);
                return false;
            }
        }
        if (victim) {
            Uncount(*victim);
            victim->Evict();
            metrics.Evicted();
        }
        t.counted = true;
        t.opened = true;
        t.slot = all.size();
        all.push_back(&t);
        perAddress[t.address].push_back(&t);  // `live` may be gone with the victim's address
        metrics.ConnectionOpened();
        return true;
    }

    void Release(Tracked& t) {
        {
            const std::lock_guard lock(mutex);
            if (t.counted) {
                Uncount(t);
            }
            if (!t.opened) {
                return;  // refused: never counted as open
            }
            t.opened = false;
        }
        metrics.ConnectionClosed();
    }

  private:
    template <class It>
    static Tracked* LongestWaiting(It first, It last) {
        Tracked* best = nullptr;
        std::int64_t oldest = 0;
        for (; first != last; ++first) {
            const std::int64_t since = (*first)->waitingSince.load();
            if (since != 0 && (!best || since < oldest)) {
                best = *first;
                oldest = since;
            }
        }
        return best;
    }

    Tracked* LongestWaitingOfSample() {
        constexpr std::size_t kSample = 16;
        if (all.size() <= kSample) {
            return LongestWaiting(all.begin(), all.end());
        }
        std::array<Tracked*, kSample> drawn{};
        std::uniform_int_distribution<std::size_t> any(0, all.size() - 1);
        for (auto& d : drawn) {
            d = all[any(pick)];
        }
        return LongestWaiting(drawn.begin(), drawn.end());
    }

    void Refused(const std::string& address, Rejection why) {
        auto found = perAddress.find(address);
        if (found != perAddress.end() && found->second.empty()) {
            perAddress.erase(found);
        }
        metrics.Reject(why);
    }

    // Frees the connection's slot under both caps (it may stay open a moment longer).
    void Uncount(Tracked& t) {
        t.counted = false;
        Tracked* moved = all.back();
        all[t.slot] = moved;
        moved->slot = t.slot;
        all.pop_back();
        auto found = perAddress.find(t.address);
        if (found != perAddress.end()) {
            std::erase(found->second, &t);
            if (found->second.empty()) {
                perAddress.erase(found);
            }
        }
    }
};

namespace {

using Parser = http::request_parser<http::string_body>;

std::int64_t TicksNow() {
    // Never 0, which means "busy".
    return std::max<std::int64_t>(1, std::chrono::steady_clock::now().time_since_epoch().count());
}

class Session : public std::enable_shared_from_this<Session>, public HttpServer::Tracked {
  public:
    Session(tcp::socket socket, std::shared_ptr<HttpServer::Shared> shared, std::string address)
        : stream_(std::move(socket)), shared_(std::move(shared)) {
        this->address = std::move(address);
        waitingSince = TicksNow();
    }

    ~Session() override { shared_->Release(*this); }

    void Start() {
        beast::error_code ec;
        stream_.socket().set_option(tcp::no_delay(true), ec);
        // A new connection owes its first request at once: its first byte falls under the
        // header timeout like the rest of the header, so silent connections go quickly.
        ReadHeader();
    }

    // Best effort, never blocking: the client learns why before the socket closes.
    void Refuse() {
        static constexpr char kBusy[] =
            "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\n"
            "Content-Length: 21\r\nConnection: close\r\n\r\nToo many connections\n";
        beast::error_code ec;
        auto& socket = stream_.socket();
        socket.non_blocking(true, ec);
        socket.write_some(asio::buffer(kBusy, sizeof(kBusy) - 1), ec);
        socket.shutdown(tcp::socket::shutdown_both, ec);
        socket.close(ec);
    }

    void Evict() override {
        asio::post(stream_.get_executor(), [weak = weak_from_this()] {
            if (auto self = weak.lock()) {
                self->CloseIfWaiting();
            }
        });
    }

  private:
    const ServerSettings& settings() const { return shared_->settings; }

    void CloseIfWaiting() {
        evictedHere_ = true;
        if (waitingSince.load() != 0) {
            beast::error_code ec;
            stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
            stream_.close();  // the pending read ends with operation_aborted
        }
        // else: the request under way is answered, then the connection closes
    }

    // Between requests: wait for the first byte under the idle timeout, so a quiet
    // keep-alive connection is not mistaken for a slow header.
    void WaitForRequest() {
        waitingSince = TicksNow();
        if (evictedHere_) {
            return;  // gave its slot to a newer connection at a cap
        }
        if (buffer_.size() > 0) {
            ReadHeader();
            return;
        }
        stream_.expires_after(settings().idleTimeout);
        stream_.async_read_some(buffer_.prepare(4096),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    if (ec == beast::error::timeout) {
                                        self->shared_->metrics.IdleClosed();
                                        return;
                                    }
                                    if (ec) {
                                        return;  // the client went away
                                    }
                                    self->buffer_.commit(n);
                                    self->ReadHeader();
                                });
    }

    void ReadHeader() {
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(settings().headerLimit));
        // The header may announce the larger body of the daily run post; onHeader holds
        // every other request to the general limit before any of its body is read.
        parser_->body_limit(shared_->largestBody);
        stream_.expires_after(settings().headerTimeout);
        http::async_read_header(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnHeader(ec); });
    }

    void OnHeader(beast::error_code ec) {
        if (ec) {
            FailRead(ec, Rejection::headerTimeout);
            return;
        }
        const auto& req = parser_->get();
        const std::size_t limit = BodyLimitFor(settings(), req.target());
        parser_->body_limit(limit);
        if (req.has_content_length() && parser_->content_length() &&
            *parser_->content_length() > limit) {
            shared_->metrics.Reject(Rejection::bodyTooLarge);
            SendError(http::status::payload_too_large, "Request body too large");
            return;
        }
        // The body gets the same budget as the header: a client trickling it is dropped.
        stream_.expires_after(settings().headerTimeout);
        http::async_read(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code e, std::size_t) { self->OnBody(e); });
    }

    void FailRead(beast::error_code ec, Rejection timeoutReason) {
        if (ec == asio::error::operation_aborted || evictedHere_) {
            return;  // closed to give its slot to a newer connection at a cap
        }
        if (ec == beast::error::timeout) {
            shared_->metrics.Reject(timeoutReason);
            return;  // the stream is already closed
        }
        if (ec == http::error::header_limit) {
            shared_->metrics.Reject(Rejection::headerTooLarge);
            SendError(http::status::request_header_fields_too_large, "Request header too large");
            return;
        }
        if (ec == http::error::body_limit) {
            shared_->metrics.Reject(Rejection::bodyTooLarge);
            SendError(http::status::payload_too_large, "Request body too large");
            return;
        }
        if (ec == http::error::end_of_stream || ec == asio::error::eof ||
            ec == asio::error::connection_reset || ec == http::error::partial_message) {
            return;  // closed mid-request: nobody to answer
        }
        shared_->metrics.Reject(Rejection::malformedHttp);
        SendError(http::status::bad_request, "Malformed request");
    }

    void OnBody(beast::error_code ec) {
        if (ec) {
            FailRead(ec, Rejection::bodyTimeout);
            return;
        }
        auto& req = parser_->get();
        keepAlive_ = req.keep_alive();
        version_ = req.version();
        HttpRequest request;
        request.method = std::string(req.method_string());
        request.target = std::string(req.target());
        request.contentType = std::string(req[http::field::content_type]);
        request.body = std::move(req.body());
        request.remoteAddress = address;
        waitingSince = 0;         // busy: never evicted while the request is handled
        stream_.expires_never();  // the handler may wait for a commit
        auto executor = stream_.get_executor();
        shared_->handler(
            std::move(request), [self = shared_from_this(), executor](HttpReply reply) {
                asio::dispatch(executor, [self, reply = std::move(reply)]() mutable {
                    self->Write(std::move(reply), self->keepAlive_ && !self->evictedHere_);
                });
            });
    }

    void SendError(http::status status, const char* text) {
        HttpReply reply;
        reply.status = static_cast<unsigned>(status);
        reply.body = text;
        version_ = 11;
        Write(std::move(reply), false);
    }

    void Write(HttpReply reply, bool keepAlive) {
        response_.emplace();
        auto& res = *response_;
        res.version(version_);
        res.result(reply.status);
        res.set(http::field::server, "velmora-server");
        res.set(http::field::content_type, reply.contentType);
        for (const auto& [name, value] : reply.headers) {
            res.set(name, value);
        }
        res.body() = std::move(reply.body);
        res.keep_alive(keepAlive);
        res.prepare_payload();
        stream_.expires_after(settings().idleTimeout);  // a client that never reads is dropped
        http::async_write(
            stream_, res,
            [self = shared_from_this(), keepAlive](beast::error_code ec, std::size_t) {
                self->response_.reset();
                if (ec) {
                    return;
                }
                if (!keepAlive) {
                    beast::error_code ignored;
                    self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                    return;
                }
                self->WaitForRequest();
            });
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<Parser> parser_;
    std::optional<http::response<http::string_body>> response_;
    std::shared_ptr<HttpServer::Shared> shared_;
    bool keepAlive_ = true;
    bool evictedHere_ = false;  // on the session's own loop
    unsigned version_ = 11;
};

}  // namespace

struct HttpServer::Loop {
    asio::io_context io{1};
    tcp::acceptor acceptor{io};
    std::thread thread;
    std::shared_ptr<Shared> shared;

    void Accept() {
        acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
            if (ec == asio::error::operation_aborted || !acceptor.is_open()) {
                return;
            }
            if (!ec) {
                beast::error_code addrError;
                const auto remote = socket.remote_endpoint(addrError);
                const std::string address =
                    addrError ? std::string("?") : remote.address().to_string();
                auto session = std::make_shared<Session>(std::move(socket), shared, address);
                if (shared->Admit(*session)) {
                    session->Start();
                } else {
                    session->Refuse();
                }
            }
            Accept();
        });
    }
};

HttpServer::HttpServer(const ServerSettings& settings, Metrics& metrics, Handler handler)
    : settings_(settings),
      shared_(std::make_shared<Shared>(settings, metrics, std::move(handler))) {}

HttpServer::~HttpServer() {
    Stop();
    loops_.clear();  // destroys queued handlers and their sessions while shared_ lives
}

bool HttpServer::Start(std::string& error) {
    const std::size_t colon = settings_.listen.rfind(':');
    if (colon == std::string::npos) {
        error = "listen address must be ADDR:PORT, not " + settings_.listen;
        return false;
    }
    std::string host = settings_.listen.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    unsigned long portNumber = 0;
    try {
        portNumber = std::stoul(settings_.listen.substr(colon + 1));
    } catch (const std::exception&) {
        portNumber = 70000;
    }
    beast::error_code ec;
    const auto address = asio::ip::make_address(host, ec);
    if (ec || portNumber > 65535) {
        error = "bad listen address " + settings_.listen;
        return false;
    }
    std::size_t threads = settings_.threads;
    if (threads == 0) {
        threads = std::max(1U, std::thread::hardware_concurrency());
    }
    std::uint16_t port = static_cast<std::uint16_t>(portNumber);
    for (std::size_t i = 0; i < threads; ++i) {
        auto loop = std::make_unique<Loop>();
        loop->shared = shared_;
        const tcp::endpoint endpoint(address, port);
        loop->acceptor.open(endpoint.protocol(), ec);
        if (!ec) {
            loop->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
        }
        if (!ec) {
            // Every loop has its own acceptor on the same port; the kernel spreads connections.
            loop->acceptor.set_option(
                asio::detail::socket_option::boolean<SOL_SOCKET, SO_REUSEPORT>(true), ec);
        }
        if (!ec) {
            loop->acceptor.bind(endpoint, ec);
        }
        if (!ec) {
            loop->acceptor.listen(asio::socket_base::max_listen_connections, ec);
        }
        if (ec) {
            error = "cannot listen on " + settings_.listen + ": " + ec.message();
            loops_.clear();
            return false;
        }
        port = loop->acceptor.local_endpoint().port();
        loops_.push_back(std::move(loop));
    }
    port_ = port;
    for (auto& loop : loops_) {
        loop->Accept();
        loop->thread = std::thread([l = loop.get()] { l->io.run(); });
    }
    running_ = true;
    log::Info("http", "listening on {}:{} with {} event loops", host, port_, threads);
    return true;
}

void HttpServer::Stop() {
    if (!running_) {
        return;
    }
    running_ = false;
    for (auto& loop : loops_) {
        asio::post(loop->io, [l = loop.get()] {
            beast::error_code ec;
            l->acceptor.close(ec);
        });
        loop->io.stop();
    }
    for (auto& loop : loops_) {
        if (loop->thread.joinable()) {
            loop->thread.join();
        }
    }
}

}  // namespace vel::leaderboard
