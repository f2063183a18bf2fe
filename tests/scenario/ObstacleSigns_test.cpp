// The three barriers that ask for different moves (jump the fence, roll under the bar,
// change lane for the train) must read apart for a player who cannot tell their colours:
// the window build draws the shipped obstacle board offscreen, the picture is turned to
// grey, and the sign on each barrier's face is compared with the others. Set
// VELMORA_SHOT_DIR to keep the picture.
#include "platform/io/Json.hpp"
#include "scenario/GameProcess.hpp"

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace vel::test {
namespace {

const std::filesystem::path kBoard = VELMORA_SOURCE_DIR "/data/scenes/board_obstacles.json";

// Greyscale picture, rows from the top, as the player without colour sees it.
struct Grey {
    int width = 0, height = 0;
    std::vector<float> luma;
    [[nodiscard]] float At(int x, int y) const { return luma[static_cast<size_t>(y * width + x)]; }
};

Grey LoadGrey(const std::filesystem::path& file) {
    Grey g;
    int n = 0;
    uint8_t* p = stbi_load(file.c_str(), &g.width, &g.height, &n, 3);
    if (!p) return g;
    g.luma.resize(static_cast<size_t>(g.width * g.height));
    for (size_t i = 0; i < g.luma.size(); ++i)
        g.luma[i] = 0.299f * p[i * 3] + 0.587f * p[i * 3 + 1] + 0.114f * p[i * 3 + 2];
    stbi_image_free(p);
    return g;
}

glm::vec3 Vec3(const vel::Json& j) {
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

const vel::Json* Child(const vel::Json& o, const std::string& name) {
    if (!o.contains("children")) return nullptr;
    for (const auto& c : o["children"])
        if (c["name"] == name) return &c;
    return nullptr;
}

struct Rect {
    int x0, y0, x1, y1;
};

// Where the sign panel of barrier `name` lands in the picture: its corners through the
// board's camera (a pitch about x only), shrunk a little so no edge of the panel counts.
Rect SignRect(const vel::Json& board, const std::string& name, int width, int height) {
    const vel::Json* camera = nullptr;
    const vel::Json* barriers = nullptr;
    for (const auto& o : board["objects"]) {
        if (o["name"] == "MainCamera") camera = &o;
        if (o["name"] == "Barriers") barriers = &o;
    }
    EXPECT_TRUE(camera && barriers);
    const vel::Json* barrier = Child(*barriers, name);
    EXPECT_NE(barrier, nullptr) << name;
    const vel::Json* panel = Child(*barrier, "SignPanel");
    EXPECT_NE(panel, nullptr) << name;
    const glm::vec3 centre = Vec3((*barrier)["position"]) + Vec3((*panel)["position"]);
    const glm::vec3 size = Vec3((*panel)["components"][0]["mesh"]["size"]) * 0.85f;

    const auto& cam = (*camera)["components"][0];
    const glm::mat4 pose =
        glm::translate(glm::mat4(1.0f), Vec3((*camera)["position"])) *
        glm::rotate(glm::mat4(1.0f), glm::radians((*camera)["rotation"][0].get<float>()),
                    glm::vec3(1, 0, 0));
    const glm::mat4 clip = glm::perspectiveLH_NO(glm::radians(cam["fov"].get<float>()),
                                                 float(width) / float(height), 0.3f, 220.0f) *
                           glm::inverse(pose);
    Rect r{width, height, 0, 0};
    for (float sx : {-0.5f, 0.5f}) {
        for (float sy : {-0.5f, 0.5f}) {
            glm::vec4 p =
                clip * glm::vec4(centre + glm::vec3(sx * size.x, sy * size.y, 0.0f), 1.0f);
            const int px = int((p.x / p.w * 0.5f + 0.5f) * float(width));
            const int py = int((0.5f - p.y / p.w * 0.5f) * float(height));
            r = {std::min(r.x0, px), std::min(r.y0, py), std::max(r.x1, px), std::max(r.y1, py)};
        }
    }
    r = {std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, width), std::min(r.y1, height)};
    return r;
}

// The sign as a coarse grid of mean grey, and the spread of grey inside it.
constexpr int kCols = 12, kRows = 6;
struct Sign {
    std::array<float, kCols * kRows> cells{};
    float spread = 0.0f;  // standard deviation of the grey of every pixel
};

Sign Measure(const Grey& g, const Rect& r) {
    Sign s;
    std::array<int, kCols * kRows> count{};
    double sum = 0.0, sq = 0.0;
    int n = 0;
    for (int y = r.y0; y < r.y1; ++y) {
        for (int x = r.x0; x < r.x1; ++x) {
            const float v = g.At(x, y);
            const int cx = (x - r.x0) * kCols / std::max(r.x1 - r.x0, 1);
            const int cy = (y - r.y0) * kRows / std::max(r.y1 - r.y0, 1);
            s.cells[size_t(cy * kCols + cx)] += v;
            ++count[size_t(cy * kCols + cx)];
            sum += v;
            sq += double(v) * v;
            ++n;
        }
    }
    for (size_t i = 0; i < s.cells.size(); ++i) s.cells[i] /= float(std::max(count[i], 1));
    const double mean = sum / std::max(n, 1);
    s.spread = float(std::sqrt(std::max(0.0, sq / std::max(n, 1) - mean * mean)));
    return s;
}

// Correlation of two grids of grey: 1 for the same pattern (at any brightness), -1 for
// the same pattern with dark and light swapped, which reads alike too.
float Likeness(const Sign& a, const Sign& b) {
    auto norm = [](const Sign& s) {
        float mean = 0.0f;
        for (float v : s.cells) mean += v;
        mean /= float(s.cells.size());
        std::array<float, kCols * kRows> out{};
        float len = 0.0f;
        for (size_t i = 0; i < out.size(); ++i) {
            out[i] = s.cells[i] - mean;
            len += out[i] * out[i];
        }
        len = std::sqrt(std::max(len, 1e-6f));
        for (float& v : out) v /= len;
        return out;
    };
    const auto na = norm(a), nb = norm(b);
    float dot = 0.0f;
    for (size_t i = 0; i < na.size(); ++i) dot += na[i] * nb[i];
    return dot;
}

std::filesystem::path ShotDir(const TempDir& fallback) {
    const char* keep = std::getenv("VELMORA_SHOT_DIR");
    if (!keep || !*keep) return fallback.path();
    std::filesystem::create_directories(keep);
    return keep;
}

int RenderBoard(const std::filesystem::path& shot) {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("VELMORA_DATA_DIR", VELMORA_SOURCE_DIR "/data", 1);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("ALSOFT_DRIVERS", "null", 1);
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string options =
            std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
        std::vector<std::string> argv = {VELMORA_BINARY_DIR "/src/app/velmora",
                                         "--scene",
                                         "board_obstacles",
                                         "--log-level",
                                         "warn",
                                         "--screenshot",
                                         shot.string(),
                                         "--frames",
                                         "3"};
        std::vector<char*> cargs;
        for (auto& a : argv) cargs.push_back(a.data());
        cargs.push_back(nullptr);
        ::execv(cargs[0], cargs.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(ObstacleSigns, TheThreeMovesReadApartInGrey) {
    TempDir dir;
    const auto shot = ShotDir(dir) / "obstacles.png";
    std::filesystem::remove(shot);
    ASSERT_EQ(RenderBoard(shot), 0);
    const Grey grey = LoadGrey(shot);
    ASSERT_GT(grey.width, 0) << "no picture at " << shot;
    std::ifstream in(kBoard);
    const vel::Json board = vel::Json::parse(in);

    const std::array<std::string, 3> names = {"Jump", "Roll", "Dodge"};
    std::array<Sign, 3> signs;
    for (size_t i = 0; i < names.size(); ++i) {
        const Rect r = SignRect(board, names[i], grey.width, grey.height);
        ASSERT_GT(r.x1 - r.x0, 2 * kCols) << names[i] << " sign too small to read";
        ASSERT_GT(r.y1 - r.y0, 2 * kRows) << names[i] << " sign too small to read";
        signs[i] = Measure(grey, r);
        // The symbol stands out from its panel without colour: strong dark and light.
        EXPECT_GT(signs[i].spread, 40.0f) << names[i] << " sign is one flat grey";
    }
    for (size_t a = 0; a < signs.size(); ++a) {
        for (size_t b = a + 1; b < signs.size(); ++b) {
            EXPECT_LT(std::abs(Likeness(signs[a], signs[b])), 0.5f)
                << names[a] << " and " << names[b] << " signs look alike in grey";
        }
    }
}

// The sign of a barrier: its sign children (panel and symbol parts) as drawn, by name.
std::map<std::string, vel::Json> SignParts(const vel::Json& barrier) {
    std::map<std::string, vel::Json> parts;
    for (const auto& c : barrier["children"]) {
        const std::string name = c["name"];
        for (const char* prefix : {"SignPanel", "Arrow", "Stripe", "Cross"}) {
            if (name.rfind(prefix, 0) == 0) parts[name] = c;
        }
    }
    return parts;
}

// The pixel check above looks at the board; the board is written by the same code as the
// track. This holds the track to it: every barrier standing in a lane carries the sign of
// the move it asks for, exactly as the board shows it.
TEST(ObstacleSigns, EveryBarrierInALaneCarriesTheSignOfItsMove) {
    std::ifstream in(kBoard);
    const vel::Json board = vel::Json::parse(in);
    std::map<std::string, std::map<std::string, vel::Json>> expected;
    for (const auto& o : board["objects"]) {
        if (o["name"] != "Barriers") continue;
        for (const auto& b : o["children"]) expected[b["name"]] = SignParts(b);
    }
    ASSERT_EQ(expected.size(), 3u);
    int checked = 0;
    for (const char* district : {"harbour", "market", "canyon"}) {
        const std::filesystem::path file =
            std::filesystem::path(VELMORA_SOURCE_DIR "/data/track/segments") /
            (std::string(district) + ".json");
        std::ifstream seg(file);
        const vel::Json doc = vel::Json::parse(seg);
        for (const auto& segment : doc["objects"]) {
            for (const auto& holder : segment["children"]) {
                if (holder["name"] != "Displays" || !holder.contains("children")) continue;
                for (const auto& d : holder["children"]) {
                    const vel::Json* body = Child(d, "Body");
                    if (!body) continue;
                    const float x = d["position"][0].get<float>();
                    if (std::abs(std::abs(x) - 5.0f) > 0.01f && std::abs(x) > 0.01f) continue;
                    std::string kind, size;
                    for (const auto& c : (*body)["components"]) {
                        if (c["type"] == "BarrierInformation")
                            kind = c.value("typeBarrier", "normal");
                        if (c["type"] == "BoxCollider") size = c["size"].dump();
                    }
                    if (kind.empty()) continue;
                    const float height = vel::Json::parse(size)[1].get<float>();
                    // Under a bar one rolls; over a low fence one jumps; a tall one is dodged.
                    const std::string move = kind == "alwaysFall" ? "Roll"
                                             : height < 1.5f      ? "Jump"
                                                                  : "Dodge";
                    const std::string where = file.filename().string() + ": " +
                                              segment["name"].get<std::string>() + "/" +
                                              d["name"].get<std::string>();
                    const auto parts = SignParts(d);
                    const auto& want = expected[move];
                    ASSERT_EQ(parts.size(), want.size())
                        << where << " has not the " << move << " sign";
                    for (const auto& [name, part] : want) {
                        ASSERT_TRUE(parts.count(name)) << where << " lacks " << name;
                        // The same mesh, material and place as on the board (a train's
                        // front sits at its own length: compare across, not along).
                        EXPECT_EQ(parts.at(name)["components"], part["components"])
                            << where << " " << name;
                        EXPECT_EQ(parts.at(name)["position"][1], part["position"][1])
                            << where << " " << name;
                    }
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 30) << "the track's barriers were not found";
}

}  // namespace
}  // namespace vel::test
