// HttpClient: web requests (form posts and GETs) polled from the main loop, their
// handles, and the routine wait for one.
//
// Nothing runs on another thread: the client is an engine system whose BeginFrame moves
// every open transfer along and marks the finished ones. A request is cancelled when its
// handle is dropped, so a routine that ends or an object that is destroyed
// leaves no transfer behind.
#pragma once

#include "platform/core/Engine.hpp"
#include "platform/core/Routine.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vel {

// Form fields of a URL-encoded post, kept in the order they were added.
class HttpForm {
  public:
    HttpForm& Add(std::string name, std::string value) {
        fields_.emplace_back(std::move(name), std::move(value));
        return *this;
    }
    [[nodiscard]] const std::vector<std::pair<std::string, std::string>>& fields() const {
        return fields_;
    }
    // "name=value&name=value" with every byte outside A–Z a–z 0–9 - . _ ~ as %XX.
    [[nodiscard]] std::string Encode() const;

  private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

// Percent-encodes every byte outside the unreserved characters (upper-case hex).
[[nodiscard]] std::string UrlEncode(std::string_view text);

struct HttpOptions {
    double connectTimeoutSeconds = 10.0;
    // The whole transfer; a request that runs longer finishes with an error.
    double timeoutSeconds = 30.0;
    // A reply growing past this many bytes is cut off and the request fails; the bytes
    // received so far stay readable.
    std::size_t maxReplyBytes = 4u << 20;
    // Redirects followed (http and https only).
    long maxRedirects = 5;
};

namespace detail {
struct HttpTransfer;
}

// A handle to one request. Move-only; dropping it cancels a request still under way.
class HttpRequest {
  public:
    HttpRequest() = default;
    HttpRequest(HttpRequest&&) noexcept = default;
    HttpRequest& operator=(HttpRequest&& other) noexcept;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;
    ~HttpRequest();

    // Starts a POST of `form` as application/x-www-form-urlencoded.
    [[nodiscard]] static HttpRequest PostForm(const std::string& url, const HttpForm& form,
                                              const HttpOptions& options = {});
    [[nodiscard]] static HttpRequest Get(const std::string& url, const HttpOptions& options = {});

    // False for a default-constructed or moved-from handle.
    [[nodiscard]] bool valid() const { return static_cast<bool>(transfer_); }
    // Finished: a reply, an error, or cancelled. An empty handle counts as finished.
    [[nodiscard]] bool isDone() const;
    // Finished without a usable reply: no connection, time-out, reply too large, an
    // address the client refuses, cancelled, or an HTTP status of 400 or above.
    [[nodiscard]] bool hasError() const;
    // What went wrong, for the log; empty without an error.
    [[nodiscard]] const std::string& error() const;
    // The HTTP status of the reply; 0 when none arrived.
    [[nodiscard]] long status() const;
    // The reply body received so far (whole once isDone()).
    [[nodiscard]] const std::string& text() const;
    [[nodiscard]] std::span<const std::uint8_t> bytes() const;
    [[nodiscard]] const std::string& url() const;

    // Stops the transfer now; the request then reads as done with the error "cancelled".
    void Cancel();

  private:
    friend class HttpClient;
    friend detail::WaitAwaiter WaitRequest(const HttpRequest& request);
    explicit HttpRequest(std::shared_ptr<detail::HttpTransfer> t) : transfer_(std::move(t)) {}
    std::shared_ptr<detail::HttpTransfer> transfer_;
};

// Waits until the request has finished (however long that takes; the request's own
// time-out bounds it). An empty handle does not wait.
[[nodiscard]] detail::WaitAwaiter WaitRequest(const HttpRequest& request);

// The polled transfer engine. Add it to the frame loop once at start-up:
//     vel::Engine::Get().AddSystem(&vel::HttpClient::System(), vel::FramePhase::network);
class HttpClient final : public EngineSystem {
  public:
    [[nodiscard]] static HttpClient& System();

    // Moves every open transfer along and finishes the ones that ended. BeginFrame calls
    // it; tests may call it directly.
    void Poll();
    void BeginFrame() override { Poll(); }

    // Transfers started and not yet finished.
    [[nodiscard]] std::size_t openCount() const;

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    ~HttpClient() override;

  private:
    friend class HttpRequest;
    HttpClient();
    HttpRequest Start(const std::string& url, const std::string* postBody,
                      const HttpOptions& options);
    void Finish(detail::HttpTransfer& t, int curlCode);
    void Abort(detail::HttpTransfer& t, const std::string& why);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vel
