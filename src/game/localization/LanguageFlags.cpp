// LanguageFlags: rasterizing the flag descriptions into small textures.
#include "game/localization/LanguageFlags.hpp"

#include "platform/io/Json.hpp"
#include "platform/render/Texture.hpp"
#include "platform/ui/Sprite.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace vel {
namespace {

// Turns flag descriptions from a JSON file into small opaque sprites. Draw opens and checks the
// file, settles one pixel size for the whole set and hands each entry to DrawOne, which colours
// the picture pixel by pixel: the band first, then corner field, bar, disc and star, each painted
// over what came before. The helpers report bad data by throwing BadFlag with the path inside the
// file; Draw catches it, puts the file name in front and returns an empty list.
struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

// Carries the path of the bad value up through the nested helpers to Draw, so none of them needs
// an error return.
struct BadFlag : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Rgb ParseColor(const vel::Json& j, const std::string& at) {
    if (!j.is_string()) throw BadFlag(at + ": expected a colour \"#rrggbb\"");
    const std::string s = j.get<std::string>();
    if (s.size() != 7 || s[0] != '#') throw BadFlag(at + ": expected a colour \"#rrggbb\"");
    try {
        // "#ff8000" parses to 0xff8000: the shift by 16 gives 255, the shift by 8 gives 0xff80,
        // which the cast cuts to 128, and the lowest byte gives 0.
        const unsigned long v = std::stoul(s.substr(1), nullptr, 16);
        return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                static_cast<uint8_t>(v)};
    } catch (const std::exception&) {
        // stoul throws its own types when it finds no number; rethrowing as BadFlag keeps the path
        // in the message.
        throw BadFlag(at + ": expected a colour \"#rrggbb\"");
    }
}

float Number(const vel::Json& j, const char* key, const std::string& at) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number()) throw BadFlag(at + "/" + key + ": expected a number");
    return it->get<float>();
}

// Whether a point (in flag units, y down) lies inside a five-pointed star with its top
// point up: the ten corners alternate between the outer and the inner radius.
bool InStar(float px, float py, float cx, float cy, float r) {
    constexpr float kPi = 3.14159265f;
    float xs[10], ys[10];
    for (int i = 0; i < 10; ++i) {
        const float radius = i % 2 == 0 ? r : r * 0.382f;
        // Corners sit 36 degrees apart. Corner 0 has sine 0 and cosine 1, so it lands at cy - r,
        // which is the top because y grows downwards.
        const float a = static_cast<float>(i) * kPi / 5.0f;
        xs[i] = cx + radius * std::sin(a);
        ys[i] = cy - radius * std::cos(a);
    }
    // Even-odd test: each edge crossed to the right of the point flips the answer, so an odd
    // number of crossings means inside. Starting j at 9 includes the edge that closes the outline.
    bool inside = false;
    for (int i = 0, j = 9; i < 10; j = i++) {
        // An edge counts only when its ends lie on different sides of py, which also keeps the
        // divisor ys[j] - ys[i] from being zero.
        if ((ys[i] > py) != (ys[j] > py) &&
            px < (xs[j] - xs[i]) * (py - ys[i]) / (ys[j] - ys[i]) + xs[i])
            inside = !inside;
    }
    return inside;
}

SpritePtr DrawOne(const vel::Json& f, const std::string& at, int w, int h) {
    if (!f.is_object()) throw BadFlag(at + ": expected an object");
    const auto bands = f.find("colors");
    if (bands == f.end() || !bands->is_array() || bands->empty())
        throw BadFlag(at + "/colors: expected a list of band colours");
    std::vector<Rgb> colors;
    for (size_t i = 0; i < bands->size(); ++i)
        colors.push_back(ParseColor((*bands)[i], at + "/colors/" + std::to_string(i)));
    const bool vertical = f.value("bands", "horizontal") == "vertical";
    std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Flag units: u across, v down from the top, both 0..1.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
            // Row 0 of the buffer is the flag's bottom row, hence the flip: with h = 32, y = 0
            // gives v = 0.984 and y = 31 gives v = 0.016.
            const float v = 1.0f - (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
            const float along = vertical ? u : v;
            // Equal bands in list order, from the top or the left. With three colours, v = 0.984
            // gives 2.95 and so index 2, the last; min keeps the index inside the list whatever
            // the rounding.
            const auto band = std::min(
                colors.size() - 1, static_cast<size_t>(along * static_cast<float>(colors.size())));
            Rgb c = colors[band];
            if (auto it = f.find("canton"); it != f.end()) {
                if (u < Number(*it, "width", at + "/canton") &&
                    v < Number(*it, "height", at + "/canton"))
                    c = ParseColor((*it)["color"], at + "/canton/color");
            }
            if (auto it = f.find("bar"); it != f.end()) {
                const std::string p = at + "/bar";
                const float bx = Number(*it, "x", p), by = Number(*it, "y", p);
                if (u >= bx && u <= bx + Number(*it, "width", p) && v >= by &&
                    v <= by + Number(*it, "height", p))
                    c = ParseColor((*it)["color"], p + "/color");
            }
            // Horizontal distances are scaled to flag heights so that discs and stars keep their
            // shape: at 48 by 32 the aspect is 1.5, and a u distance of 0.2 counts as 0.3. Radii
            // are therefore fractions of the height.
            const float aspect = static_cast<float>(w) / static_cast<float>(h);
            if (auto it = f.find("disc"); it != f.end()) {
                const std::string p = at + "/disc";
                const float dx = (u - Number(*it, "x", p)) * aspect, dy = v - Number(*it, "y", p);
                const float r = Number(*it, "radius", p);
                if (dx * dx + dy * dy <= r * r) {
                    // v grows downwards, so a positive dy is the half below the centre; "lower"
                    // gives that half a second colour.
                    const bool lower = it->contains("lower") && dy > 0.0f;
                    c = ParseColor(lower ? (*it)["lower"] : (*it)["color"], p);
                }
            }
            if (auto it = f.find("star"); it != f.end()) {
                const std::string p = at + "/star";
                if (InStar(u * aspect, v, Number(*it, "x", p) * aspect, Number(*it, "y", p),
                           Number(*it, "radius", p)))
                    c = ParseColor((*it)["color"], p + "/color");
            }
            uint8_t* px = &rgba[static_cast<size_t>((y * w + x) * 4)];
            px[0] = c.r;
            px[1] = c.g;
            px[2] = c.b;
            px[3] = 255;
        }
    }
    auto texture = vel::Texture::Create(w, h, rgba);
    texture->name = "Flag" + f.value("code", std::string());
    return vel::Sprite::FromTexture(texture, texture->name);
}

}  // namespace

std::vector<SpritePtr> LanguageFlags::Draw(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = file.string() + ": cannot open the file";
        return {};
    }
    const vel::Json root = vel::Json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded() || !root.is_object()) {
        error = file.string() + ": not a JSON object";
        return {};
    }
    std::vector<SpritePtr> out;
    try {
        // Used when the file has no "size". A given size is clamped to 4..256 on each side, so the
        // largest buffer is 256 * 256 * 4 = 262144 bytes.
        int w = 48, h = 32;
        if (auto s = root.find("size"); s != root.end()) {
            if (!s->is_array() || s->size() != 2 || !(*s)[0].is_number_integer() ||
                !(*s)[1].is_number_integer())
                throw BadFlag("/size: expected [width, height]");
            w = std::clamp((*s)[0].get<int>(), 4, 256);
            h = std::clamp((*s)[1].get<int>(), 4, 256);
        }
        const auto flags = root.find("flags");
        if (flags == root.end() || !flags->is_array()) throw BadFlag("/flags: expected a list");
        for (size_t i = 0; i < flags->size(); ++i)
            out.push_back(DrawOne((*flags)[i], "/flags/" + std::to_string(i), w, h));
    } catch (const BadFlag& e) {
        error = file.string() + ": " + e.what();
        // One bad entry drops the flags already drawn too: a shortened list would no longer match
        // the file's order by index.
        return {};
    }
    return out;
}

}  // namespace vel
