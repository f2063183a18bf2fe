// HttpClient against a loopback responder: form encoding, posts, GETs, failures, time-outs,
// reply caps, cancelling, and the routine wait.
#include "platform/net/HttpClient.hpp"

#include "platform/core/Component.hpp"
#include "platform/core/EngineFixture.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/net/LoopbackHttp.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace vel {
namespace {

using test::LoopbackHttp;
using test::LoopbackReply;
using test::LoopbackRequest;
using test::PollUntil;

// Covers the form encoder first, then whole requests against a LoopbackHttp responder that runs on
// its own thread. Transfers move forward when the shared HttpClient::System() is polled, so the
// plain tests wait with PollUntil, while the routine test registers the client with the engine and
// runs frames. The open count belongs to that shared client, so each request must be finished,
// cancelled or dropped for the count to return to zero.
TEST(HttpForm, EncodesEveryByteOutsideUnreserved) {
    // A space becomes %20 and not a plus sign, and a real plus becomes %2B. The row that starts
    // with a zero byte passes its length, 4, because a string built from the bare literal would
    // end at that byte.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"AZaz09-._~", "AZaz09-._~"},
        {"two words", "two%20words"},
        {"a&b=c+d", "a%26b%3Dc%2Bd"},
        {"/?#%", "%2F%3F%23%25"},
        {"\xC3\xA9\xE6\x97\xA5", "%C3%A9%E6%97%A5"},  // UTF-8 stays byte by byte
        {std::string("\0\n\x7F\xFF", 4), "%00%0A%7F%FF"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(UrlEncode(c.in), c.out) << c.in;

    HttpForm form;
    // The & inside the value turns into %26 and so cannot split the field, while ë is two UTF-8
    // bytes and gives %C3%AB. An empty value still writes its name and equals sign.
    form.Add("table", "useCorvane").Add("name", "Zoë & co").Add("empty", "");
    EXPECT_EQ(form.Encode(), "table=useCorvane&name=Zo%C3%AB%20%26%20co&empty=");
}

TEST(HttpClient, PostsTheFormAndReadsTheReply) {
    LoopbackHttp server([](const LoopbackRequest&) { return LoopbackReply{200, "Done"}; });
    HttpForm form;
    form.Add("b", "2").Add("a", "x y");
    // base() already ends in a slash, so the path is added without one.
    HttpRequest r = HttpRequest::PostForm(server.base() + "PostScoreCV.php", form);
    ASSERT_TRUE(r.valid());
    // Nothing has polled the client since the request was made, so it must still be open here.
    EXPECT_FALSE(r.isDone());
    ASSERT_TRUE(PollUntil([&] { return r.isDone(); }));
    EXPECT_FALSE(r.hasError()) << r.error();
    EXPECT_EQ(r.status(), 200);
    EXPECT_EQ(r.text(), "Done");
    EXPECT_EQ(std::string(r.bytes().begin(), r.bytes().end()), "Done");

    const auto got = server.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].target, "/PostScoreCV.php");
    EXPECT_EQ(got[0].headers.at("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(got[0].body, "b=2&a=x%20y");  // fields in the order they were added
    // A finished request no longer counts as open, even though its handle r is still alive.
    EXPECT_EQ(HttpClient::System().openCount(), 0u);
}

TEST(HttpClient, GetsBinaryReplies) {
    std::string picture;
    // All 256 byte values are sent, including zero and line breaks, so a reply cut at a zero byte
    // or changed as text would fail the size or value checks.
    for (int i = 0; i < 256; ++i) picture.push_back(static_cast<char>(i));
    LoopbackHttp server([&](const LoopbackRequest&) {
        return LoopbackReply{200, picture, "image/jpeg"};
    });
    HttpRequest r = HttpRequest::Get(server.base() + "avatar.jpg?size=128");
    ASSERT_TRUE(PollUntil([&] { return r.isDone(); }));
    EXPECT_FALSE(r.hasError()) << r.error();
    ASSERT_EQ(r.bytes().size(), 256u);
    EXPECT_EQ(r.bytes()[0], 0);
    // The last byte may be negative as a char; bytes() must give it back as the unsigned value
    // 255.
    EXPECT_EQ(r.bytes()[255], 255);
    const auto got = server.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "GET");
    EXPECT_EQ(got[0].target, "/avatar.jpg?size=128");
}

TEST(HttpClient, ReportsFailuresAndKeepsTheBody) {
    LoopbackHttp server([](const LoopbackRequest& q) {
        return q.target == "/missing" ? LoopbackReply{404, "Not found"}
                                      : LoopbackReply{429, "Too many posts"};
    });
    // A port nothing listens on: bind one, then close it.
    std::string closedBase;
    {
        LoopbackHttp gone([](const LoopbackRequest&) { return LoopbackReply{}; });
        closedBase = gone.base();
    }
    // Status 0 stands for "no HTTP reply came". The 404 and 429 rows also count as errors, but
    // keep their status and body so that the caller can read the server's message.
    struct Case {
        const char* what;
        std::string url;
        long status;
        std::string body;
    } cases[] = {
        {"HTTP 404", server.base() + "missing", 404, "Not found"},
        {"HTTP 429", server.base() + "post", 429, "Too many posts"},
        {"refused", closedBase + "x", 0, ""},
        {"offline", "", 0, ""},
        // Addresses can come from replies: a local file is never read.
        {"file", "file:///etc/hostname", 0, ""},
        {"other scheme", "gopher://127.0.0.1/", 0, ""},
        {"malformed", "http://[::1", 0, ""},
    };
    for (const Case& c : cases) {
        HttpRequest r = HttpRequest::Get(c.url);
        // PollUntil tests the condition before it polls, so a request that fails at once and one
        // that fails later both pass here.
        ASSERT_TRUE(PollUntil([&] { return r.isDone(); })) << c.what;
        EXPECT_TRUE(r.hasError()) << c.what;
        EXPECT_FALSE(r.error().empty()) << c.what;
        EXPECT_EQ(r.status(), c.status) << c.what;
        EXPECT_EQ(r.text(), c.body) << c.what;
    }
}

TEST(HttpClient, TimesOutASilentServer) {
    LoopbackHttp server([](const LoopbackRequest&) {
        LoopbackReply r;
        r.hang = true;
        return r;
    });
    HttpOptions options;
    options.timeoutSeconds = 0.3;
    const auto start = std::chrono::steady_clock::now();
    // The handle is declared after the server and so destroyed first; the responder then stops and
    // gives up its unanswered connection.
    HttpRequest r = HttpRequest::Get(server.base(), options);
    ASSERT_TRUE(PollUntil([&] { return r.isDone(); }, 5.0));
    EXPECT_TRUE(r.hasError());
    EXPECT_EQ(r.status(), 0);
    // The lower bound shows that the request really waited. It is 250 ms, not the full 300, which
    // leaves 50 ms of slack for timers.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
}

TEST(HttpClient, CapsTheReplySize) {
    // 3u << 20 is 3,145,728 bytes. The handler holds this string by reference on the responder's
    // thread, so it is declared before the server and outlives it.
    const std::string big(3u << 20, 'x');
    LoopbackHttp server([&](const LoopbackRequest&) { return LoopbackReply{200, big}; });

    HttpRequest whole = HttpRequest::Get(server.base());
    ASSERT_TRUE(PollUntil([&] { return whole.isDone(); }));
    EXPECT_FALSE(whole.hasError()) << whole.error();
    EXPECT_EQ(whole.text().size(), big.size());

    HttpOptions small;
    // The same reply that fitted under the default limit now exceeds 1000 bytes: the request ends
    // in an error and holds at most that much of the body.
    small.maxReplyBytes = 1000;
    HttpRequest cut = HttpRequest::Get(server.base(), small);
    ASSERT_TRUE(PollUntil([&] { return cut.isDone(); }));
    EXPECT_TRUE(cut.hasError());
    EXPECT_LE(cut.text().size(), 1000u);
}

TEST(HttpClient, DroppingTheHandleCancels) {
    LoopbackHttp server([](const LoopbackRequest&) {
        LoopbackReply r;
        r.hang = true;
        return r;
    });
    {
        HttpRequest r = HttpRequest::Get(server.base());
        // Waiting until the server has the request makes sure that a transfer is under way when
        // the handle is dropped.
        ASSERT_TRUE(PollUntil([&] { return !server.received().empty(); }));
        EXPECT_EQ(HttpClient::System().openCount(), 1u);
        HttpRequest moved = std::move(r);  // the new handle owns it; nothing is cancelled
        EXPECT_EQ(HttpClient::System().openCount(), 1u);
        EXPECT_FALSE(moved.isDone());
    }
    // Both handles have gone out of scope, and only the one that owned the transfer had something
    // to cancel.
    EXPECT_EQ(HttpClient::System().openCount(), 0u);

    HttpRequest r = HttpRequest::Get(server.base());
    // Cancel finishes the request on the spot: isDone holds below with no Poll in between.
    r.Cancel();
    EXPECT_TRUE(r.isDone());
    EXPECT_TRUE(r.hasError());
    EXPECT_EQ(r.error(), "cancelled");
    HttpClient::System().Poll();  // a cancelled transfer is gone for good
    EXPECT_EQ(HttpClient::System().openCount(), 0u);
}

// A component whose routine waits for a request, as game code does.
struct RequestWaiter : Behaviour<RequestWaiter> {
    std::string url;
    std::string text;
    bool finished = false;
    Routine Fetch() {
        // The handle lives in the coroutine's frame, so destroying a waiting routine destroys the
        // handle too, and that cancels the transfer.
        HttpRequest r = HttpRequest::Get(url);
        co_await WaitRequest(r);
        text = r.text();
        finished = true;
    }
};

// Makes the HTTP client part of the engine's network phase, so running frames moves the transfers
// forward. The client is added after the base set-up and removed before the base tear-down, while
// the engine is still in place.
class HttpRoutineTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::Get().AddSystem(&HttpClient::System(), FramePhase::network);
    }
    void TearDown() override {
        Engine::Get().RemoveSystem(&HttpClient::System());
        EngineTest::TearDown();
    }
};

TEST_F(HttpRoutineTest, RoutineResumesWhenTheReplyArrives) {
    LoopbackHttp server([](const LoopbackRequest&) {
        LoopbackReply r{200, "hello"};
        r.delaySeconds = 0.05;
        return r;
    });
    auto* waiter = GameObject::Create("Waiter")->AddComponent<RequestWaiter>();
    waiter->url = server.base();
    Frames(1);
    waiter->StartRoutine(waiter->Fetch());
    // The loop allows up to 3000 frames with a sleep of at least 1 ms each, so about 3 s or more
    // of real time. Without the sleep the frames could run out before the 50 ms reply delay has
    // passed.
    for (int i = 0; i < 3000 && !waiter->finished; ++i) {
        Engine::Get().Frame(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(waiter->finished);
    EXPECT_EQ(waiter->text, "hello");

    // A routine that dies with its object takes its request with it.
    LoopbackHttp silent([](const LoopbackRequest&) {
        LoopbackReply r;
        r.hang = true;
        return r;
    });
    auto* second = GameObject::Create("Second")->AddComponent<RequestWaiter>();
    second->url = silent.base();
    Frames(1);
    second->StartRoutine(second->Fetch());
    // No frame has run since StartRoutine, so the routine must have run straight to its first
    // co_await and opened the request.
    EXPECT_EQ(HttpClient::System().openCount(), 1u);
    Destroy(&second->gameObject());
    Frames(2);
    EXPECT_EQ(HttpClient::System().openCount(), 0u);
}

}  // namespace
}  // namespace vel
