// What the player sees on the play screen and the pages around a run, in the shipped
// game: the power-up timers and booster buttons with their icons, the score target, the
// rating dialog, the online dialog without a race service, and the end pages. Pictures
// come from the window build on the offscreen driver; set VELMORA_SHOT_DIR to keep them.
#include "platform/net/Jpeg.hpp"
#include "scenario/GameProcess.hpp"
#include "support/LeaderboardServer.hpp"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

namespace vel::test {
namespace {

const std::string kToPlay = "until scene == \"Play\" 15\nframes 10\n";
const std::string kToRun = kToPlay + "press TapToPlay\nuntil modules.statusGame == 2 10\n";

const std::map<std::string, std::string> kPlayer = {{"SaveGameGuide", "NO"},
                                                    {"SaveKey", "20"},
                                                    {"SaveBonusWinFirst", "1"},
                                                    {"SaveHeadStart", "2"},
                                                    {"SaveScoreBooster", "1"}};

bool Shown(const vel::Json& dump, const std::string& name) {
    const auto& list = dump["shown"];
    return std::find(list.begin(), list.end(), name) != list.end();
}

std::filesystem::path ShotDir(const TempDir& fallback) {
    const char* keep = std::getenv("VELMORA_SHOT_DIR");
    if (!keep || !*keep) return fallback.path();
    std::filesystem::create_directories(keep);
    return keep;
}

// A picture the window build saved: RGBA rows top to bottom.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    explicit Shot(const std::filesystem::path& file) {
        int n = 0;
        if (uint8_t* p = stbi_load(file.c_str(), &width, &height, &n, 4)) {
            rgba.assign(p, p + static_cast<size_t>(width * height * 4));
            stbi_image_free(p);
        }
    }
    [[nodiscard]] bool ok() const { return !rgba.empty(); }
    // Canvas point (480 x 800 layout, origin bottom left) to a pixel; the layout is fitted
    // to the window's width and centred.
    [[nodiscard]] const uint8_t* AtCanvas(float cx, float cy) const {
        const float s = std::min(width / 480.0f, height / 800.0f);
        const float ox = (width - 480.0f * s) * 0.5f, oy = (height - 800.0f * s) * 0.5f;
        const int x = std::clamp(static_cast<int>(ox + cx * s), 0, width - 1);
        const int y = std::clamp(height - 1 - static_cast<int>(oy + cy * s), 0, height - 1);
        return &rgba[static_cast<size_t>(y * width + x) * 4];
    }
    [[nodiscard]] const uint8_t* At(int x, int y) const {
        return &rgba[static_cast<size_t>(y * width + x) * 4];
    }
};

// The window build on SDL's offscreen driver, with the same script runner as headless.
GameRun RunWindow(const std::string& script, const std::filesystem::path& prefsDir) {
    TempDir work;
    const auto scriptFile = work.path() / "run.script";
    const auto outFile = work.path() / "stdout.txt";
    const auto errFile = work.path() / "stderr.txt";
    std::ofstream(scriptFile) << script;
    std::vector<std::string> argv = {VELMORA_BINARY_DIR "/src/app/velmora",
                                     "--prefs-dir",
                                     prefsDir.string(),
                                     "--log-level",
                                     "warn",
                                     "--script",
                                     scriptFile.string(),
                                     "--seed",
                                     "1",
                                     "--ads",
                                     "nofill"};
    pid_t pid = ::fork();
    if (pid == 0) {
        int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::setenv("VELMORA_DATA_DIR", VELMORA_SOURCE_DIR "/data", 1);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("ALSOFT_DRIVERS", "null", 1);
        // Mesa's allocations show up as leaks once its driver is unloaded at exit (the
        // sanitizer build); the window build is checked for addresses, not leaks.
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string options =
            std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
        std::vector<char*> cargs;
        for (auto& a : argv) cargs.push_back(a.data());
        cargs.push_back(nullptr);
        ::execv(cargs[0], cargs.data());
        ::_exit(127);
    }
    GameRun run;
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream out(outFile), err(errFile);
    std::stringstream o, e;
    o << out.rdbuf();
    e << err.rdbuf();
    run.stdoutText = o.str();
    run.stderrText = e.str();
    std::istringstream lines(run.stdoutText);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] != '{') continue;
        auto j = vel::Json::parse(line, nullptr, false);
        if (!j.is_discarded()) run.dumps.push_back(std::move(j));
    }
    return run;
}

}  // namespace
}  // namespace vel::test

namespace vel::test {
namespace {

bool InCanvas(const vel::Json& rect) {
    return rect.is_array() && rect[0] >= 0.0 && rect[1] >= 0.0 && rect[2] <= 480.0 &&
           rect[3] <= 800.0 && rect[0] < rect[2] && rect[1] < rect[3];
}

bool Overlap(const vel::Json& a, const vel::Json& b) {
    return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
}

// A form post over loopback, for seeding the leaderboard like other players.
std::string Post(int port, const std::string& path, const std::string& body) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return {};
    }
    const std::string req = "POST " + path +
                            " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body;
    ::send(fd, req.data(), req.size(), 0);
    std::string reply;
    char buf[4096];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
        reply.append(buf, static_cast<size_t>(n));
    ::close(fd);
    const size_t body0 = reply.find("\r\n\r\n");
    return body0 == std::string::npos ? std::string{} : reply.substr(body0 + 4);
}

// Serves one small JPEG to every GET on a loopback port: the rivals' avatar pictures.
class PictureServer {
  public:
    PictureServer() {
        std::vector<uint8_t> rgb(40 * 40 * 3);
        for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 220, rgb[i + 1] = 60, rgb[i + 2] = 40;
        vel::net::EncodeJpeg(rgb, 40, 40, vel::net::PixelFormat::RGB, 90, jpeg_);
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        ::listen(fd_, 8);
        thread_ = std::thread([this] { Serve(); });
    }
    ~PictureServer() {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    [[nodiscard]] std::string url(const std::string& file) const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + file;
    }
    [[nodiscard]] int served() const { return served_; }

  private:
    void Serve() {
        while (!stop_) {
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            char buf[2048];
            (void)::recv(c, buf, sizeof buf, 0);
            const std::string head =
                "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                std::to_string(jpeg_.size()) + "\r\nConnection: close\r\n\r\n";
            ::send(c, head.data(), head.size(), MSG_NOSIGNAL);
            ::send(c, jpeg_.data(), jpeg_.size(), MSG_NOSIGNAL);
            ::close(c);
            ++served_;
        }
    }
    std::vector<uint8_t> jpeg_;
    int fd_ = -1, port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> served_{0};
    std::thread thread_;
};

TEST(PlayScreen, IconCatalogsAreFilledAtStartUp) {
    TempDir prefs;
    GameRun run = RunGame({}, kToPlay + "dump\n", prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const vel::Json& icons = run.last()["ui"]["icons"];
    EXPECT_EQ(icons["listIconItem"],
              vel::Json::array({"icon:hoverboard", "icon:sneakers", "icon:magnet", "icon:rocket",
                                "icon:multiplier", "icon:cable"}));
    EXPECT_EQ(icons["listIconBonus"], vel::Json::array({"icon:coin", "icon:key", "icon:hoverboard",
                                                        "icon:headStart", "icon:scoreBooster"}));
    EXPECT_EQ(icons["iconHeadStart"], "icon:headStart");
    EXPECT_EQ(icons["iconScoreBooster"], "icon:scoreBooster");
    EXPECT_EQ(icons["iconAvatarNull"], "icon:avatar");
    // One icon per mission item kind the server hands out (kinds 0 to 6).
    ASSERT_EQ(icons["listMissions"].size(), 7u);
    for (const auto& m : icons["listMissions"]) EXPECT_TRUE(m.is_string()) << icons["listMissions"];
}

// With boosters in stock their buttons keep the left column and timers go right; without
// boosters the first timer takes the left column. Every panel lies on the canvas.
TEST(PlayScreen, TimerPanelsAndBoosterButtonsSitOnTheCanvasWithTheirIcons) {
    struct Case {
        const char* what;
        std::string headStarts, boosters;
        int slot;
    };
    for (const Case& c :
         {Case{"boosters in stock", "2", "1", 1}, Case{"no boosters", "0", "0", 0}}) {
        SCOPED_TRACE(c.what);
        TempDir prefs;
        auto player = kPlayer;
        player["SaveHeadStart"] = c.headStarts;
        player["SaveScoreBooster"] = c.boosters;
        SeedPrefs(prefs, player);
        GameRun run = RunGame({"--seed", "1"},
                              kToRun + "frames 5\ndump\ndoubletap\nwait 0.5\ndump\n", prefs.path());
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        ASSERT_EQ(run.dumps.size(), 2u);
        const vel::Json& buttons = run.dumps[0]["ui"]["boosters"];
        ASSERT_EQ(buttons.size(), c.slot == 1 ? 2u : 0u);
        for (const auto& b : buttons) {
            EXPECT_TRUE(InCanvas(b["rect"])) << b;
            EXPECT_EQ(b["icon"],
                      b["name"] == "ButtonHeadStart" ? "icon:headStart" : "icon:scoreBooster");
        }
        const vel::Json& panels = run.dumps[1]["ui"]["itemPanels"];
        ASSERT_EQ(panels.size(), 1u) << run.dumps[1]["ui"];
        const vel::Json& p = panels[0];
        EXPECT_EQ(p["codeItem"], 7) << "the hoverboard's timer";
        EXPECT_EQ(p["slot"], c.slot);
        EXPECT_EQ(p["icon"], "icon:hoverboard");
        EXPECT_EQ(p["number"], "4") << "five boards, one in use";
        EXPECT_TRUE(InCanvas(p["rect"])) << p;
        const double middle = (p["rect"][0].get<double>() + p["rect"][2].get<double>()) / 2;
        EXPECT_EQ(middle > 240.0, c.slot % 2 == 1) << "even slots left, odd slots right";
        for (const auto& b : buttons) EXPECT_FALSE(Overlap(b["rect"], p["rect"])) << b << p;
    }
}

TEST(PlayScreen, ScoreTargetShowsNameAndPointsApartLoadsTheAvatarAndMarksAPass) {
    std::string why;
    LeaderboardServer* server = LeaderboardServer::Shared(why);
    if (!server) GTEST_SKIP() << why;
    PictureServer pictures;
    const std::string base = server->base();
    const int port = std::stoi(base.substr(base.rfind(':') + 1));
    for (const std::string& p :
         {"idUser=it-rina&name=Rina&avatar=" + pictures.url("rina.jpg") + "&score=150",
          "idUser=it-teo&name=Teo&avatar=" + pictures.url("teo.jpg") + "&score=90000"}) {
        ASSERT_EQ(Post(port, "/PostScoreCV.php",
                       "table=useCorvane&" + p + "&country=IT&win=0&lose=0&fail=0"),
                  "Done");
    }
    TempDir prefs;
    SeedPrefs(prefs, kPlayer);
    // On the wall clock, so the picture download has the time it would have in play.
    GameRun run = RunGame({"--server", base, "--lang", "Italian", "--seed", "1", "--realtime"},
                          kToRun + "until ui.scoreTarget.name == \"RINA\" 15\nwait 0.5\ndump\n" +
                              "until ui.scoreTarget.name == \"TEO\" 30\ndump\nwait 1\ndump\n",
                          prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText << run.last()["ui"]["scoreTarget"]
                               << run.dumps.front()["modules"]["fbNameEnemy"]
                               << run.dumps.front()["modules"]["fbHighScore"];
    ASSERT_EQ(run.dumps.size(), 3u);
    const vel::Json& rina = run.dumps[0]["ui"]["scoreTarget"];
    EXPECT_TRUE(rina["shown"].get<bool>());
    EXPECT_EQ(rina["name"], "RINA") << "the name stays while the points count down";
    const std::string points = rina["points"];
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.find_first_not_of("-0123456789"), std::string::npos) << points;
    EXPECT_EQ(rina["avatar"], "picture 40x40") << "the rival's picture arrived";
    const vel::Json& passed = run.dumps[1]["ui"]["scoreTarget"];
    EXPECT_EQ(passed["name"], "TEO");
    ASSERT_EQ(passed["markers"].size(), 1u) << passed;
    EXPECT_EQ(passed["markers"][0]["name"], "RINA") << "the pass marker names who was passed";
    EXPECT_EQ(passed["markers"][0]["avatar"], "picture 40x40");
    // The next target's picture comes through the track's download after the pass.
    EXPECT_EQ(run.dumps[2]["ui"]["scoreTarget"]["avatar"], "picture 40x40");
}

TEST(PlayScreen, OnlineDialogWithoutARaceServiceSaysSoAndClosesOnBack) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* says;
    };
    for (const Case& c : {Case{"none set", {}, "no race service is set up"},
                          Case{"nobody there", {"--race", "127.0.0.1:9"}, "cannot be reached"}}) {
        SCOPED_TRACE(c.what);
        TempDir prefs;
        SeedPrefs(prefs, kPlayer);
        GameRun run = RunGame(
            c.args,
            kToPlay + "press ButtonOnline\nframes 2\ndump\n" +
                "until ui.findOpponent.message != \"\" 15\ndump\nkey back\nwait 0.5\ndump\n",
            prefs.path());
        ASSERT_EQ(run.exitCode, 0) << run.stderrText << run.last()["ui"]["findOpponent"];
        ASSERT_EQ(run.dumps.size(), 3u);
        EXPECT_TRUE(run.dumps[0]["ui"]["findOpponent"]["shown"].get<bool>());
        const std::string said = run.dumps[1]["ui"]["findOpponent"]["message"];
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_FALSE(run.dumps[2]["ui"]["findOpponent"]["shown"].get<bool>()) << "back closes it";
        EXPECT_TRUE(Shown(run.dumps[2], "MenuUI"));
    }
}

// From the fifth launch the menu asks for a rating: the dialog opens on screen over the
// menu, and once closed it does not come back over the ranking page.
TEST(PlayScreen, MenuRatingPromptOpensOnScreenAndStaysClosed) {
    TempDir prefs;
    SeedPrefs(prefs, kPlayer);
    vel::Json stored = ReadPrefs(prefs.path());
    stored["SaveTotalUseGame"] = 4;
    WritePrefs(prefs.path(), stored);
    GameRun run = RunGame({},
                          kToPlay + "wait 1.5\ndump\npress RateBox/ButtonClose\nwait 1\ndump\n" +
                              "press ButtonTopRun\nwait 1\ndump\n",
                          prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 3u);
    const vel::Json& asked = run.dumps[0];
    EXPECT_EQ(asked["modules"]["totalUseGame"], 5);
    EXPECT_TRUE(asked["ui"]["rateBox"]["shown"].get<bool>()) << asked["ui"]["rateBox"];
    EXPECT_TRUE(Shown(asked, "RateBox"));
    EXPECT_TRUE(Shown(asked, "MenuUI"));
    EXPECT_FALSE(run.dumps[1]["ui"]["rateBox"]["active"].get<bool>());
    const vel::Json& ranking = run.dumps[2];
    EXPECT_TRUE(Shown(ranking, "ContainAchievement"));
    EXPECT_FALSE(ranking["ui"]["rateBox"]["active"].get<bool>()) << "no prompt over the ranking";
    EXPECT_TRUE(ranking["ui"]["results"]["characterDrawn"].get<bool>()) << ranking["ui"]["results"];
}

// The pause box goes before the 3-2-1; a crash, the new high score with the character,
// then the results page with the rating dialog on top, opaque, once; after it closes,
// the character on the results page. Pictures from the window build.
TEST(PlayScreen, EndPagesShowTheCharacterAndTheRatingDialogOnTop) {
    TempDir prefs, shots;
    SeedPrefs(prefs, kPlayer);
    const std::string d = ShotDir(shots).string() + "/";
    GameRun run = RunWindow(
        kToRun +
            "doubletap\nframes 20\npress ButtonPause\nframes 5\ndump\npress ButtonResume\nframes "
            "3\n" +
            "screenshot " + d + "countdown.png\ndump\nwait 4\n" +
            "until modules.statusGame == 5 120\nwait 4.5\nscreenshot " + d +
            "highscore.png\ndump\n" + "press ContainHighScore\nframes 40\nscreenshot " + d +
            "rating.png\ndump\n" + "press RateBox/ButtonClose\nframes 30\nscreenshot " + d +
            "results.png\ndump\n" + "key back\nframes 30\ndump\n",
        prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 6u);
    EXPECT_TRUE(Shown(run.dumps[0], "PauseOverlay"));
    EXPECT_FALSE(Shown(run.dumps[1], "PauseOverlay")) << "the 3-2-1 shows alone";
    EXPECT_TRUE(Shown(run.dumps[1], "CountTimeBox"));

    // The booster button and the hoverboard timer show their icons, not blank squares: the
    // middle of the icon differs from the corner of the icon's own square (clear in a
    // drawn icon, the same colour in a blank one).
    const Shot playing(d + "countdown.png");
    ASSERT_TRUE(playing.ok());
    auto iconShows = [&playing](float x, float y, float half) {
        const uint8_t* middle = playing.AtCanvas(x, y);
        const uint8_t* corner = playing.AtCanvas(x - half + 2, y - half + 2);
        int d = 0;
        for (int k = 0; k < 3; ++k) d += std::abs(middle[k] - corner[k]);
        return d > 120;
    };
    auto mid = [](const vel::Json& r, int i) {
        return (r[i].get<float>() + r[i + 2].get<float>()) / 2;
    };
    const vel::Json& buttons = run.dumps[1]["ui"]["boosters"];
    ASSERT_EQ(buttons.size(), 2u);
    for (const auto& b : buttons) {
        if (b["name"] != "ButtonScoreBooster") continue;  // the head start wears its lock now
        EXPECT_TRUE(iconShows(mid(b["rect"], 0), mid(b["rect"], 1) + 6, 30)) << b;
    }
    ASSERT_EQ(run.dumps[1]["ui"]["itemPanels"].size(), 1u) << run.dumps[1]["ui"];
    const vel::Json& timer = run.dumps[1]["ui"]["itemPanels"][0];
    EXPECT_TRUE(iconShows(mid(timer["rect"], 0) - 80, mid(timer["rect"], 1), 23)) << timer;

    const vel::Json& high = run.dumps[2]["ui"]["highScore"];
    EXPECT_TRUE(high["shown"].get<bool>());
    EXPECT_TRUE(high["characterDrawn"].get<bool>()) << high;
    EXPECT_TRUE(Shown(run.dumps[2], "NewBestCelebration")) << "the new best is celebrated";

    const vel::Json& rating = run.dumps[3]["ui"];
    EXPECT_TRUE(rating["rateBox"]["shown"].get<bool>()) << "a first results page asks once";
    EXPECT_FLOAT_EQ(rating["rateBox"]["boxAlpha"].get<float>(), 1.0f);
    const vel::Json& cover = rating["rateBox"]["backdropRect"];
    EXPECT_TRUE(cover[0] <= 0.0 && cover[1] <= 0.0 && cover[2] >= 480.0 && cover[3] >= 800.0)
        << "the dialog takes the whole screen's taps: " << cover;

    const vel::Json& results = run.dumps[4]["ui"];
    EXPECT_FALSE(results["rateBox"]["shown"].get<bool>());
    EXPECT_TRUE(results["results"]["characterDrawn"].get<bool>()) << results["results"];
    EXPECT_FALSE(run.dumps[5]["ui"]["rateBox"]["shown"].get<bool>()) << "not again at the menu";

    // Pictures: the page colour reaches the window's top row (no strip of the world),
    // the character stands in the middle, the rating box is opaque over the page.
    const Shot shotResults(d + "results.png"), shotRating(d + "rating.png"),
        shotHigh(d + "highscore.png");
    ASSERT_TRUE(shotResults.ok() && shotRating.ok() && shotHigh.ok());
    for (const Shot* s : {&shotResults, &shotHigh}) {
        const uint8_t* top = s->At(s->width / 2, 0);
        const uint8_t* page = s->AtCanvas(40, 500);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(top[k], page[k], 6) << "channel " << k;
    }
    // Warm rays shine around the new best score: round the middle of the burst the page
    // is far redder than its own blue.
    {
        const uint8_t* page = shotHigh.AtCanvas(40, 500);
        int red = 0;
        for (int i = 0; i < 24; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / 24.0f;
            red += shotHigh.AtCanvas(240 + 70 * std::cos(a), 590 + 70 * std::sin(a))[0];
        }
        EXPECT_GT(red / 24, page[0] + 40) << "no burst behind the new best score";
    }
    int characterPixels = 0;
    const uint8_t* ground = shotResults.AtCanvas(40, 400);
    for (int y = 260; y <= 520; y += 4) {
        for (int x = 200; x <= 280; x += 4) {
            const uint8_t* c = shotResults.AtCanvas(static_cast<float>(x), static_cast<float>(y));
            if (std::abs(c[0] - ground[0]) + std::abs(c[1] - ground[1]) +
                    std::abs(c[2] - ground[2]) >
                60)
                ++characterPixels;
        }
    }
    EXPECT_GT(characterPixels, 60) << "the character copy is drawn on the results page";
    // Inside the rating box the colour is the box's own, the same at two places the page
    // beneath paints differently (its plain background, its green collect button).
    const uint8_t* boxA = shotRating.AtCanvas(50, 585);
    const uint8_t* boxB = shotRating.AtCanvas(100, 230);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(boxA[k], boxB[k], 4) << "channel " << k;
}

}  // namespace
}  // namespace vel::test
