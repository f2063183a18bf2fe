// HouseAds: creatives in, fills out.
#include "server/leaderboard/HouseAds.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <fmt/format.h>
#include <turbojpeg.h>
#include <nlohmann/json.hpp>

#include "server/leaderboard/HttpServer.hpp"

namespace vel::leaderboard {

namespace {

using nlohmann::json;

// A portrait picture in the game's colours: a gradient with a bright disc and a bar,
// different per kind, so the player can tell the two apart.
std::string DrawPicture(HouseAds::Kind kind) {
    const int w = 240, h = 400;
    const bool rewarded = kind == HouseAds::Kind::rewarded;
    // Three bytes per pixel in R, G, B order, rows without gaps; the index below and the encoder
    // call both depend on this layout.
    std::vector<unsigned char> px(static_cast<std::size_t>(w) * h * 3);
    const float top[3] = {rewarded ? 255.f : 91.f, rewarded ? 210.f : 48.f,
                          rewarded ? 60.f : 255.f};
    const float bottom[3] = {rewarded ? 200.f : 20.f, rewarded ? 60.f : 10.f,
                             rewarded ? 20.f : 90.f};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Runs from 0 in the top row to just under 1 in the bottom row, so the colour changes
            // only from row to row.
            const float t = static_cast<float>(y) / h;
            unsigned char* p = &px[(static_cast<std::size_t>(y) * w + x) * 3];
            const float dx = static_cast<float>(x) - 120.f, dy = static_cast<float>(y) - 150.f;
            const bool disc = std::sqrt(dx * dx + dy * dy) < 70.f;
            const bool bar = y > 290 && y < 330 && x > 30 && x < 210;
            for (int c = 0; c < 3; ++c) {
                float v = top[c] + (bottom[c] - top[c]) * t;
                if (disc) {
                    // Moves the channel 60% of the way to white: 100 becomes 193. The result
                    // cannot pass 255, so the cast to a byte below stays in range.
                    v = v + (255.f - v) * 0.6f;
                }
                if (bar) {
                    v = 255.f;
                }
                p[c] = static_cast<unsigned char>(v);
            }
        }
    }
    tjhandle handle = tjInitCompress();
    if (handle == nullptr) {
        return {};
    }
    unsigned char* out = nullptr;
    unsigned long size = 0;
    std::string jpeg;
    // The 0 after the width tells the library that rows are tightly packed. With `out` null it
    // allocates the output buffer itself, which is why tjFree must release it after the copy. A
    // failed compression leaves the string empty, the same result as a missing handle.
    if (tjCompress2(handle, px.data(), w, 0, h, TJPF_RGB, &out, &size, TJSAMP_420, 85, 0) == 0) {
        jpeg.assign(reinterpret_cast<const char*>(out), size);
    }
    tjFree(out);
    tjDestroy(handle);
    return jpeg;
}

// False means the file could not be opened, and `out` is then untouched. An empty file still
// counts as read and gives an empty string.
bool ReadFile(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// These names are both the keys looked up in creatives.json and the metric labels, so renaming one
// changes the file format and the metrics together.
const char* kindKey(HouseAds::Kind kind) {
    return kind == HouseAds::Kind::interstitial ? "interstitial" : "rewarded";
}

// The creative of `kind` from <dir>/creatives.json ({"interstitial": {"caption",
// "seconds", "pictureFile"}, "rewarded": {...}}, pictures relative to the folder).
bool ReadCreative(const std::string& dir, HouseAds::Kind kind, json& out, std::string& error) {
    const std::filesystem::path file = std::filesystem::path(dir) / "creatives.json";
    std::string text;
    if (!ReadFile(file, text)) {
        error = file.string() + ": not readable";
        return false;
    }
    // With exceptions turned off, broken JSON gives a discarded value. The checks below run in
    // order because indexing a const document by a key it lacks is undefined; each contains() must
    // precede its lookup.
    const json doc = json::parse(text, nullptr, false);
    const char* key = kindKey(kind);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains(key) || !doc[key].is_object() ||
        !doc[key].contains("caption") || !doc[key]["caption"].is_string()) {
        error = file.string() + ": " + key + " needs a caption";
        return false;
    }
    const json& c = doc[key];
    // The reply is built from chosen fields, so other keys in the file do not reach the client. It
    // is filled before the remaining checks, so on failure `out` may hold half a creative, which
    // the constructor replaces.
    out = {{"caption", c["caption"]}, {"seconds", 5}};
    if (c.contains("seconds")) {
        // The type test must come first, since get<double>() throws on a value that is not a
        // number. Fractions such as 2.5 are accepted and passed on as written.
        if (!c["seconds"].is_number() || c["seconds"].get<double>() < 1 ||
            c["seconds"].get<double>() > 60) {
            error = file.string() + ": " + key + ".seconds must be 1 to 60";
            return false;
        }
        out["seconds"] = c["seconds"];
    }
    // The picture is optional: without this key the reply simply has no "picture" field. A named
    // file that cannot be opened fails the whole creative.
    if (c.contains("pictureFile")) {
        std::string jpeg;
        if (!c["pictureFile"].is_string() ||
            !ReadFile(std::filesystem::path(dir) / c["pictureFile"].get<std::string>(), jpeg)) {
            error = file.string() + ": " + key + ".pictureFile not readable";
            return false;
        }
        out["picture"] = EncodeBase64(jpeg);
    }
    return true;
}

}  // namespace

// Turns each three bytes into four characters and pads the rest, so the length is rounded up to a
// multiple of four: 1 byte gives 4 characters, 4 bytes give 8.
std::string EncodeBase64(std::string_view bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Written as i + 2 < size because size() - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One or two bytes remain, with the missing ones taken as zero. "A" becomes "QQ==" and "AB"
    // becomes "QUI=". The unused low bits are therefore zero, as DecodeBase64 demands.
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) {
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Keeps a reference to the settings, which must outlive this object. Each kind is read and
// replaced on its own, so a broken interstitial does not displace a good rewarded creative.
HouseAds::HouseAds(const ServerSettings& settings) : settings_(settings) {
    for (Kind kind : {Kind::interstitial, Kind::rewarded}) {
        json creative;
        bool ok = false;
        if (!settings.adsDir.empty()) {
            std::string error;
            ok = ReadCreative(settings.adsDir, kind, creative, error);
            // Keeps the first error only; a failure of the second kind does not overwrite it.
            if (!ok && loadError_.empty()) {
                loadError_ = error;
            }
        }
        if (!ok) {
            creative = {{"caption", kind == Kind::interstitial ? "Velmora Dash: race a friend live!"
                                                               : "Watch and keep on running"},
                        {"seconds", kind == Kind::interstitial ? 5 : 6},
                        {"picture", EncodeBase64(DrawPicture(kind))}};
        }
        // Serialized once here, so Serve only copies a finished string. Index 0 is interstitial
        // and 1 rewarded, and Serve and RenderMetrics use the same order for the counters.
        creative_[kind == Kind::interstitial ? 0 : 1] = creative.dump();
    }
}

bool HouseAds::KnownUnit(Kind kind, std::string_view unit) const {
    const AdsSettings& a = settings_.ads;
    const std::string& primary =
        kind == Kind::interstitial ? a.primaryInterstitial : a.primaryVideo;
    const std::string& second = kind == Kind::interstitial ? a.secondInterstitial : a.secondVideo;
    // Without any unit of this kind configured, every request is for the house.
    if (primary.empty() && second.empty()) {
        return true;
    }
    // An unset id is skipped explicitly; otherwise a request without a unit would match it when
    // only the other id is configured.
    return (!primary.empty() && unit == primary) || (!second.empty() && unit == second);
}

bool HouseAds::DrawFill() {
    // Spread the fills evenly: request n fills when the fill share crosses a whole
    // number between n-1 and n.
    const std::uint64_t n = asked_.fetch_add(1) + 1;
    // At 30 percent, request 3 gives 90 / 100 = 0 and request 4 gives 120 / 100 = 1, so request 4
    // fills; 7 and 10 follow, three in ten. 0 never fills and 100 always does. The atomic
    // increment gives concurrent requests different numbers.
    const auto pct = static_cast<std::uint64_t>(settings_.adsFillPercent);
    return n * pct / 100 != (n - 1) * pct / 100;
}

HttpReply HouseAds::Serve(Kind kind, std::string_view unit) {
    const std::size_t i = kind == Kind::interstitial ? 0 : 1;
    HttpReply r;
    // The unit is tested first, so a request for an unknown unit takes no number in DrawFill and
    // does not shift the pattern of fills. Both kinds share that sequence, so the percentage holds
    // for them together, not for each alone.
    if (!KnownUnit(kind, unit) || !DrawFill()) {
        noFills_[i]++;
        r.status = 204;
        return r;
    }
    fills_[i]++;
    r.contentType = "application/json";
    r.body = creative_[i];
    return r;
}

// Each counter is loaded separately, so the lines are not one snapshot while requests are being
// served. Both kinds are printed even at zero, and the doubled braces in the formats come out as
// single ones.
std::string HouseAds::RenderMetrics() const {
    std::string out;
    for (Kind kind : {Kind::interstitial, Kind::rewarded}) {
        const std::size_t i = kind == Kind::interstitial ? 0 : 1;
        out += fmt::format("velmora_house_ad_fills_total{{kind=\"{}\"}} {}\n", kindKey(kind),
                           fills_[i].load());
        out += fmt::format("velmora_house_ad_no_fills_total{{kind=\"{}\"}} {}\n", kindKey(kind),
                           noFills_[i].load());
    }
    return out;
}

}  // namespace vel::leaderboard
