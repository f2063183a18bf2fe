// HttpClient: libcurl's multi interface driven from the frame loop, form encoding, and
// the request handles.
#include "platform/net/HttpClient.hpp"

#include "platform/io/Log.hpp"

#include <curl/curl.h>

#include <cassert>
#include <unordered_map>

namespace vel {

namespace detail {

// Runs HTTP transfers side by side: Start sets up a curl easy handle and adds it to the multi
// handle, and Poll moves the open transfers on and finishes those that ended. An HttpTransfer is
// shared by the request handle and the client's open map, which holds it until Release, so curl's
// raw pointers into it stay valid. A transfer ends through Finish, Abort, a failure in Start or
// the client's destructor, and each of them sets done. Poll must be called regularly, since the
// transfers make no progress between calls.
struct HttpTransfer {
    HttpClient* client = nullptr;  // set while the transfer is open
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string url;
    std::string postBody;
    bool isPost = false;
    std::size_t maxReplyBytes = 0;
    // Set by WriteBody so that Finish can tell a reply over the limit from another write error.
    bool overflow = false;

    std::string body;
    bool done = false;
    bool hasError = false;
    std::string error;
    long status = 0;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

}  // namespace detail

namespace {

constexpr const char* kArea = "Http";

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<detail::HttpTransfer*>(user);
    const size_t n = size * count;
    // The min keeps the unsigned subtraction from wrapping. With a limit of 100 and 90 bytes held,
    // room is 10, so a block of 30 adds 10 bytes and then stops the transfer.
    const size_t room = t.maxReplyBytes - std::min(t.maxReplyBytes, t.body.size());
    if (n > room) {
        // Keep what fits, then make curl stop: a reply this large is not ours.
        t.body.append(data, room);
        t.overflow = true;
        return 0;
    }
    t.body.append(data, n);
    return n;
}

}  // namespace

std::string UrlEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The worst case is three characters for each byte.
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        // Made unsigned before the shift, since a negative char would give an index outside kHex.
        // Byte 0xC3 gives 12 and 3, written as %C3; a space becomes %20.
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

std::string HttpForm::Encode() const {
    std::string out;
    for (const auto& [name, value] : fields_) {
        // A separator is needed once anything is written, because even an empty pair has added its
        // "=". Names and values are encoded, so a '&' inside one cannot be read as a separator.
        if (!out.empty()) out.push_back('&');
        out += UrlEncode(name);
        out.push_back('=');
        out += UrlEncode(value);
    }
    return out;
}

// ---- request handles ----

HttpRequest& HttpRequest::operator=(HttpRequest&& other) noexcept {
    if (this != &other) {
        // The transfer this handle held is aborted before the new one is taken over; otherwise it
        // would run on with no handle to cancel it.
        Cancel();
        transfer_ = std::move(other.transfer_);
    }
    return *this;
}

HttpRequest::~HttpRequest() {
    Cancel();
}

HttpRequest HttpRequest::PostForm(const std::string& url, const HttpForm& form,
                                  const HttpOptions& options) {
    const std::string body = form.Encode();
    return HttpClient::System().Start(url, &body, options);
}

HttpRequest HttpRequest::Get(const std::string& url, const HttpOptions& options) {
    return HttpClient::System().Start(url, nullptr, options);
}

bool HttpRequest::isDone() const {
    // An empty handle counts as done, so waiting on one ends at once; it reports no error, status
    // 0 and empty text.
    return !transfer_ || transfer_->done;
}
bool HttpRequest::hasError() const {
    return transfer_ && transfer_->hasError;
}

const std::string& HttpRequest::error() const {
    static const std::string none;
    return transfer_ ? transfer_->error : none;
}

long HttpRequest::status() const {
    return transfer_ ? transfer_->status : 0;
}

const std::string& HttpRequest::text() const {
    static const std::string none;
    // The body grows while the transfer runs and is kept on failure: a 404 still gives its page,
    // and a reply over the limit gives the part that fitted.
    return transfer_ ? transfer_->body : none;
}

std::span<const std::uint8_t> HttpRequest::bytes() const {
    const std::string& b = text();
    // A view into the body, not a copy. Take it once the request is done, as a growing body may
    // move in memory.
    return {reinterpret_cast<const std::uint8_t*>(b.data()), b.size()};
}

const std::string& HttpRequest::url() const {
    static const std::string none;
    return transfer_ ? transfer_->url : none;
}

void HttpRequest::Cancel() {
    // client is null once a transfer has ended, so cancelling a finished request keeps its result.
    if (transfer_ && transfer_->client) transfer_->client->Abort(*transfer_, "cancelled");
}

detail::WaitAwaiter WaitRequest(const HttpRequest& request) {
    // The lambda shares the transfer and does not refer to the handle. If the handle is destroyed
    // during the wait, its Cancel sets done and the wait ends.
    return WaitUntil([t = request.transfer_] { return !t || t->done; });
}

// ---- the client ----

struct HttpClient::Impl {
    CURLM* multi = nullptr;
    std::unordered_map<CURL*, std::shared_ptr<detail::HttpTransfer>> open;

    void Release(detail::HttpTransfer& t) {
        if (t.easy) {
            // curl wants the easy handle out of the multi handle before it is cleaned up. The
            // header list goes after that, because the easy handle points to it until then.
            curl_multi_remove_handle(multi, t.easy);
            curl_easy_cleanup(t.easy);
        }
        if (t.headers) curl_slist_free_all(t.headers);
        t.headers = nullptr;
        t.client = nullptr;
        CURL* key = t.easy;
        t.easy = nullptr;
        open.erase(key);  // may drop the last reference to t: touch nothing after
    }
};

HttpClient& HttpClient::System() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    impl_->multi = curl_multi_init();
    assert(impl_->multi && "curl_multi_init failed: is libcurl usable on this system?");
}

HttpClient::~HttpClient() {
    // Handles may outlive the client at process exit: leave them finished and detached.
    while (!impl_->open.empty()) {
        // This copy keeps the transfer alive through Release, which erases the map's entry and so
        // brings the loop closer to its end.
        std::shared_ptr<detail::HttpTransfer> t = impl_->open.begin()->second;
        t->done = true;
        t->hasError = true;
        t->error = "client shut down";
        impl_->Release(*t);
    }
    curl_multi_cleanup(impl_->multi);
}

std::size_t HttpClient::openCount() const {
    return impl_->open.size();
}

HttpRequest HttpClient::Start(const std::string& url, const std::string* postBody,
                              const HttpOptions& options) {
    auto t = std::make_shared<detail::HttpTransfer>();
    t->url = url;
    // A null postBody means GET; an empty form is still sent as a POST.
    t->isPost = postBody != nullptr;
    if (postBody) t->postBody = *postBody;
    t->maxReplyBytes = options.maxReplyBytes;

    // Hands back a request that is already finished, so callers see a failed start just as they
    // see a failed transfer.
    const auto fail = [&](const std::string& why) {
        t->done = true;
        t->hasError = true;
        t->error = why;
        log::Info(kArea, "{} {}: {}", t->isPost ? "POST" : "GET", url, why);
        return HttpRequest(t);
    };
    if (url.empty()) {
        // Offline (no server address set): an expected state, not worth a log line each time.
        t->done = true;
        t->hasError = true;
        t->error = "no address (offline)";
        return HttpRequest(t);
    }

    CURL* easy = curl_easy_init();
    if (!easy) return fail("could not create a transfer");
    t->easy = easy;

    curl_easy_setopt(easy, CURLOPT_URL, t->url.c_str());
    // Addresses can come from replies (avatar pictures): only web schemes, also on
    // redirects, so a reply can never make the game read a local file.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // With 0 redirects allowed, following is switched off and a 302 comes back as an ordinary
    // reply; following with a limit of 0 would make it an error.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, options.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, options.maxRedirects);
    // Keeps curl from using signals for its timeouts.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(options.connectTimeoutSeconds * 1000.0));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeoutSeconds * 1000.0));
    // Stops a reply whose announced length is too large; WriteBody catches one that gives no
    // length.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(options.maxReplyBytes));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "VelmoraDash/1.0");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
    if (t->isPost) {
        t->headers =
            curl_slist_append(t->headers, "Content-Type: application/x-www-form-urlencoded");
        t->headers = curl_slist_append(t->headers, "Expect:");  // no 100-continue round trip
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // curl does not copy this data, so it must be the transfer's own postBody and not the
        // caller's string.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t->postBody.c_str());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(t->postBody.size()));
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }

    if (curl_multi_add_handle(impl_->multi, easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        if (t->headers) curl_slist_free_all(t->headers);
        t->easy = nullptr;
        t->headers = nullptr;
        return fail("could not start the transfer");
    }
    // Set only after curl has accepted the transfer, so Cancel has no effect on one that never
    // started.
    t->client = this;
    impl_->open.emplace(easy, t);
    return HttpRequest(t);
}

void HttpClient::Poll() {
    if (impl_->open.empty()) return;
    int running = 0;
    curl_multi_perform(impl_->multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        // Read before Finish, because removing the easy handle makes msg invalid.
        const CURLcode code = msg->data.result;
        const auto it = impl_->open.find(easy);
        if (it == impl_->open.end()) continue;
        // Holds the transfer through Finish, where Release drops the map's reference.
        const std::shared_ptr<detail::HttpTransfer> t = it->second;
        Finish(*t, code);
    }
}

void HttpClient::Finish(detail::HttpTransfer& t, int curlCode) {
    const auto code = static_cast<CURLcode>(curlCode);
    // Must come before Release frees the easy handle. The status stays 0 when no response arrived.
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.status);
    t.done = true;
    // Tested first, because WriteBody's stop reaches here as a plain write error and would hide
    // the real reason.
    if (t.overflow || code == CURLE_FILESIZE_EXCEEDED) {
        t.hasError = true;
        t.error = "reply larger than " + std::to_string(t.maxReplyBytes) + " bytes";
    } else if (code != CURLE_OK) {
        t.hasError = true;
        // curl does not fill the buffer for every error, so the general text for the code stands
        // in when it is empty.
        t.error = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(code);
    } else if (t.status >= 400) {
        t.hasError = true;
        t.error = "HTTP " + std::to_string(t.status);
    }
    if (t.hasError) log::Info(kArea, "{} {}: {}", t.isPost ? "POST" : "GET", t.url, t.error);
    impl_->Release(t);
}

void HttpClient::Abort(detail::HttpTransfer& t, const std::string& why) {
    // Keeps the first outcome: a transfer that is done has already been released.
    if (t.done) return;
    t.done = true;
    t.hasError = true;
    t.error = why;
    impl_->Release(t);
}

}  // namespace vel
