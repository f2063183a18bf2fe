// The online tests' ground: a clean game state, the web client in the frame loop, the
// real leaderboard server or a loopback responder as the server, and a frame driver.
#pragma once

#include "game/state/Modules.hpp"
#include "game/state/SaveLoadData.hpp"
#include "game/state/StateFixture.hpp"
#include "platform/core/Component.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/io/Settings.hpp"
#include "platform/net/HttpClient.hpp"
#include "platform/net/LoopbackHttp.hpp"
#include "support/LeaderboardServer.hpp"

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace vel::test {

class OnlineTest : public StateTest {
  protected:
    void SetUp() override {
        StateTest::SetUp();
        vel::Engine::Get().AddSystem(&vel::HttpClient::System(), vel::FramePhase::network);
        // Frames are started by the test: run a component's Start before using it.
        vel::Engine::Get().Frame(1.0 / 60);
    }
    void TearDown() override {
        vel::Engine::Get().RemoveSystem(&vel::HttpClient::System());
        vel::Settings::Reset();
        StateTest::TearDown();
        vel::Settings::Reset();
    }

    // Points the game's endpoints at `base`.
    static void UseServer(const std::string& base) {
        vel::Settings::Get().serverBase = base;
        Modules::ApplySettings();
    }
    // The real velmora-server; skips the test when it is not built.
    std::string RealServer() {
        std::string why;
        LeaderboardServer* server = LeaderboardServer::Shared(why);
        if (!server) return {};
        UseServer(server->base());
        return server->base();
    }

    // Runs 60 fps frames (1 ms of real time apart) until `done` or `maxFrames`.
    static bool RunUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            vel::Engine::Get().Frame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // Runs frames for `seconds` of game time.
    static void RunFor(double seconds) {
        const double until = vel::Time::timeAsDouble() + seconds;
        RunUntil([&] { return vel::Time::timeAsDouble() >= until; }, 100000);
    }

    // Posts a score row straight to the server (another player).
    static void PostRow(const std::string& base, const std::string& device, const std::string& name,
                        int score, const std::string& country) {
        vel::HttpForm form;
        form.Add("table", "useCorvane")
            .Add("idUser", device)
            .Add("name", name)
            .Add("avatar", "http://pics.example/" + device + ".jpg")
            .Add("score", std::to_string(score))
            .Add("country", country)
            .Add("win", "0")
            .Add("lose", "0")
            .Add("fail", "0");
        vel::HttpRequest r = vel::HttpRequest::PostForm(base + "PostScoreCV.php", form);
        ASSERT_TRUE(vel::test::PollUntil([&] { return r.isDone(); })) << device;
        ASSERT_EQ(r.text(), "Done") << device;
    }
    static std::string Fetch(const std::string& url, const vel::HttpForm& form) {
        vel::HttpRequest r = vel::HttpRequest::PostForm(url, form);
        EXPECT_TRUE(vel::test::PollUntil([&] { return r.isDone(); })) << url;
        return r.text();
    }

    template <class T>
    static T* Spawn(const std::string& name) {
        T* c = vel::GameObject::Create(name)->AddComponent<T>();
        vel::Engine::Get().Frame(1.0 / 60);  // Awake and Start
        return c;
    }
};

#define VELMORA_REQUIRE_SERVER(base)       \
    const std::string base = RealServer(); \
    if (base.empty()) {                    \
        std::string why;                   \
        LeaderboardServer::Shared(why);    \
        GTEST_SKIP() << why;               \
    }

}  // namespace vel::test
