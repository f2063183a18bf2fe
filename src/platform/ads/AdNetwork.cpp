// AdNetwork: the shared show/close bookkeeping, the house-ad network over HTTP and the
// shipped fallback creatives.
#include "platform/ads/AdNetwork.hpp"

#include "platform/io/Json.hpp"
#include "platform/io/Log.hpp"
#include "platform/net/HttpClient.hpp"
#include "platform/net/Jpeg.hpp"

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vel::ads {

namespace {

// Supplies ad creatives from two sources behind one interface: a network that asks an HTTP server
// and one that reads a local creatives file. Load asks for a creative, Poll collects finished
// requests, and Show takes the creative and reports the opening; the caller ends with Closed,
// which reports any reward and the close. Both sources pass their data through ParseCreative, so
// the same checks apply. The fill mode is one value shared by all networks and read through
// MayFill.
FillMode g_mode = FillMode::real;

// nullopt means the file could not be opened; an empty file gives an empty string.
std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// JPEG bytes into the RGBA rows (bottom first) a texture takes.
bool DecodePicture(std::span<const std::uint8_t> jpeg, Creative& out, std::string& error) {
    net::JpegImage image;
    const net::JpegResult r = net::DecodeJpeg(jpeg, image, std::size_t{2048} * 2048);
    if (!r.ok) {
        error = "picture: " + r.error;
        return false;
    }
    out.width = image.width;
    out.height = image.height;
    // Filling with 255 makes each pixel opaque up front, so the loop copies only the three colour
    // bytes.
    out.rgba.assign(static_cast<std::size_t>(image.width) * image.height * 4, 255);
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* src = image.rgb.data() + static_cast<std::size_t>(y) * image.width * 3;
        // Flips the rows: in a picture 100 high, source row 0 lands in row 99 and source row 99 in
        // row 0.
        std::uint8_t* dst =
            out.rgba.data() + static_cast<std::size_t>(image.height - 1 - y) * image.width * 4;
        for (int x = 0; x < image.width; ++x) {
            dst[x * 4 + 0] = src[x * 3 + 0];
            dst[x * 4 + 1] = src[x * 3 + 1];
            dst[x * 4 + 2] = src[x * 3 + 2];
        }
    }
    return true;
}

// The creative of `kind` in a creatives file ({"interstitial": {...}, "rewarded": {...}}).
std::optional<Creative> CreativeFromFile(const std::string& file, AdKind kind, std::string& error) {
    const auto text = ReadFile(file);
    if (!text) {
        error = file + ": not readable";
        return std::nullopt;
    }
    // Parsing with exceptions off returns a discarded value for bad JSON, so broken text and a
    // missing kind end in the same message.
    const Json doc = Json::parse(*text, nullptr, false);
    const char* key = KindName(kind);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains(key)) {
        error = file + ": no \"" + key + "\" creative";
        return std::nullopt;
    }
    Creative c;
    const std::string dir = std::filesystem::path(file).parent_path().string();
    // The entry goes back to text because ParseCreative takes JSON text, the form an HTTP reply
    // has. Passing dir lets the entry name a picture file beside the creatives file.
    if (!ParseCreative(doc[key].dump(), dir, c, error)) {
        error = file + ": " + key + ": " + error;
        return std::nullopt;
    }
    return c;
}

// ---------------------------------------------------------------- house ads over HTTP

class HouseNetwork final : public AdNetwork {
  public:
    HouseNetwork(std::string name, std::string base, std::string testCreatives)
        : AdNetwork(std::move(name)), base_(std::move(base)), test_(std::move(testCreatives)) {
        // Load appends "ads/" straight to the address, so it must end in a slash. An empty address
        // stays empty, because Load reads that as none set.
        if (!base_.empty() && base_.back() != '/') base_.push_back('/');
    }

    // Drops the earlier request and creative of this kind, even an ad that was ready but not
    // shown. The outcome reaches the listener inside this call when the load is refused or a test
    // ad is used, otherwise from a later Poll.
    void Load(AdKind kind, const std::string& unitId, const RequestValues& values) override {
        Slot& s = slots_[Index(kind)];
        s.request = HttpRequest();
        s.loaded.reset();
        if (!MayFill()) {
            Report(kind, AdEvent::failedToLoad, "no fill");
            return;
        }
        if (base_.empty()) {
            // MayFill has already turned away the modes that exclude this network, so past this
            // test a mode that forces a fill is set.
            if (GetFillMode() == FillMode::real) {
                Report(kind, AdEvent::failedToLoad, "no address set");
                return;
            }
            // The test switches fill an address-less network with the shipped test ad.
            std::string error;
            s.loaded = CreativeFromFile(test_, kind, error);
            if (!s.loaded) {
                Report(kind, AdEvent::failedToLoad, error);
                return;
            }
            s.loaded->caption = "Test ad: " + s.loaded->caption;
            s.loaded->network = name();
            Report(kind, AdEvent::loaded);
            return;
        }
        // For a rewarded ad and one value k = v, the base is followed by
        // ads/rewarded?unit=...&k=v. The unit and the values are escaped because they may hold
        // characters with a meaning in an address.
        std::string url = base_ + "ads/" + KindName(kind) + "?unit=" + UrlEncode(unitId);
        for (const auto& [k, v] : values) url += "&" + UrlEncode(k) + "=" + UrlEncode(v);
        HttpOptions options;
        options.timeoutSeconds = 15.0;
        // 2u << 20 is 2097152 bytes. Base64 takes four characters for three bytes, so the picture
        // inside a reply can have at most about 1.5 MiB.
        options.maxReplyBytes = 2u << 20;
        s.request = HttpRequest::Get(url, options);
    }

    [[nodiscard]] bool IsLoaded(AdKind kind) const override {
        return slots_[Index(kind)].loaded.has_value();
    }

    // Must be called repeatedly for a request to become a loaded ad. It doesn't wait: a kind with
    // no request, or one still running, is skipped.
    void Poll() override {
        for (AdKind kind : {AdKind::interstitial, AdKind::rewarded}) {
            Slot& s = slots_[Index(kind)];
            if (!s.request.valid() || !s.request.isDone()) continue;
            // The slot is cleared before anything is reported, so a listener that calls Load from
            // the event starts a new request which this pass leaves alone.
            HttpRequest done = std::move(s.request);
            s.request = HttpRequest();
            if (done.hasError()) {
                Report(kind, AdEvent::failedToLoad, done.error());
                continue;
            }
            // 204 is HTTP's No Content: there is no body to parse, so it counts as no fill.
            if (done.status() == 204) {
                Report(kind, AdEvent::failedToLoad, "no fill");
                continue;
            }
            Creative c;
            std::string error;
            // With an empty dir ParseCreative ignores pictureFile, so a reply can bring a picture
            // only inline.
            if (!ParseCreative(done.text(), {}, c, error)) {
                Report(kind, AdEvent::failedToLoad, error);
                continue;
            }
            c.network = name();
            // Stored before the event goes out, so a listener may call Show at once.
            s.loaded = std::move(c);
            Report(kind, AdEvent::loaded);
        }
    }

  protected:
    std::optional<Creative> TakeLoaded(AdKind kind) override {
        std::optional<Creative> c = std::move(slots_[Index(kind)].loaded);
        // A moved-from optional still has a value, so without the reset IsLoaded would stay true
        // and an emptied creative could be shown.
        slots_[Index(kind)].loaded.reset();
        return c;
    }

  private:
    struct Slot {
        HttpRequest request;
        std::optional<Creative> loaded;
    };
    // base_ is empty or ends in a slash; test_ is the creatives file used only while base_ is
    // empty.
    std::string base_, test_;
    std::array<Slot, 2> slots_;
};

// ---------------------------------------------------------------- shipped creatives

class FallbackNetwork final : public AdNetwork {
  public:
    explicit FallbackNetwork(std::string file) : AdNetwork("fallback"), file_(std::move(file)) {}

    // The shipped creatives need no unit: a load only reads them again when missing.
    void Load(AdKind kind, const std::string&, const RequestValues&) override { Ready(kind); }

    // The mode is asked on each call, so a switch also applies to a creative already cached. The
    // first query for a kind may read the file and report a failure.
    [[nodiscard]] bool IsLoaded(AdKind kind) const override {
        if (!MayFill()) return false;
        return const_cast<FallbackNetwork*>(this)->Ready(kind);
    }

  protected:
    std::optional<Creative> TakeLoaded(AdKind kind) override {
        // IsLoaded fills cache_ as it answers, so past this test the entry holds a creative. The
        // caller gets a copy and the cached one stays.
        if (!IsLoaded(kind)) return std::nullopt;
        return cache_[Index(kind)];  // always ready again
    }

  private:
    // Tries the file once per kind and remembers the result in cache_ or failed_. Success raises
    // no event, so callers learn of it through IsLoaded.
    bool Ready(AdKind kind) {
        const int i = Index(kind);
        if (cache_[i]) return true;
        if (failed_[i]) return false;
        std::string error;
        cache_[i] = CreativeFromFile(file_, kind, error);
        if (!cache_[i]) {
            failed_[i] = true;  // logged once; the shipped file does not change
            Report(kind, AdEvent::failedToLoad, error);
            return false;
        }
        cache_[i]->network = name();
        return true;
    }
    std::string file_;
    std::array<std::optional<Creative>, 2> cache_;
    std::array<bool, 2> failed_{false, false};
};

}  // namespace

// The names are also the keys of the creatives file and part of the request address, so renaming
// one changes both formats.
const char* KindName(AdKind kind) {
    return kind == AdKind::interstitial ? "interstitial" : "rewarded";
}

const char* EventName(AdEvent event) {
    switch (event) {
        case AdEvent::loaded:
            return "loaded";
        case AdEvent::failedToLoad:
            return "failedToLoad";
        case AdEvent::opening:
            return "opening";
        case AdEvent::started:
            return "started";
        case AdEvent::rewarded:
            return "rewarded";
        case AdEvent::closed:
            return "closed";
        case AdEvent::leftApplication:
            return "leftApplication";
    }
    return "?";
}

// The match is exact and case-sensitive; what to do with unknown text is left to the caller.
std::optional<FillMode> ParseFillMode(const std::string& text) {
    if (text == "real") return FillMode::real;
    if (text == "fill") return FillMode::fill;
    if (text == "nofill") return FillMode::nofill;
    if (text == "primary") return FillMode::primary;
    if (text == "second") return FillMode::second;
    if (text == "fallback") return FillMode::fallback;
    return std::nullopt;
}

// Affects later questions to MayFill. A creative that a HouseNetwork already holds stays loaded.
void SetFillMode(FillMode mode) {
    g_mode = mode;
}
FillMode GetFillMode() {
    return g_mode;
}

// The last three modes let through only the network of that exact name, so the names given to
// MakeHouseNetwork matter. A network with another name fills only under real and fill.
bool AdNetwork::MayFill() const {
    switch (g_mode) {
        case FillMode::real:
        case FillMode::fill:
            return true;
        case FillMode::nofill:
            return false;
        case FillMode::primary:
            return name_ == "primary";
        case FillMode::second:
            return name_ == "second";
        case FillMode::fallback:
            return name_ == "fallback";
    }
    return false;
}

// The listener runs inside this call, so its work is finished before the reporting method goes on.
void AdNetwork::Report(AdKind kind, AdEvent event, const std::string& message) {
    if (listener_) listener_(kind, event, message);
}

// With nothing loaded, no event goes out and the show count stays as it was.
std::optional<Creative> AdNetwork::Show(AdKind kind) {
    std::optional<Creative> c = TakeLoaded(kind);
    if (!c) return std::nullopt;
    ++shows_[Index(kind)];
    Report(kind, AdEvent::opening);
    Report(kind, AdEvent::started);
    return c;
}

// The reward is reported before the close, so a listener that finishes up on closed has already
// seen it. A rewarded ad left early, or an interstitial, gives only closed.
void AdNetwork::Closed(AdKind kind, bool watched) {
    if (watched && kind == AdKind::rewarded) Report(kind, AdEvent::rewarded);
    Report(kind, AdEvent::closed);
}

std::unique_ptr<AdNetwork> MakeHouseNetwork(std::string name, std::string baseAddress,
                                            std::string testCreatives) {
    return std::make_unique<HouseNetwork>(std::move(name), std::move(baseAddress),
                                          std::move(testCreatives));
}

std::unique_ptr<AdNetwork> MakeFallbackNetwork(std::string file) {
    return std::make_unique<FallbackNetwork>(std::move(file));
}

// Only the caption is required. out is filled field by field, so after a false return it may hold
// part of a creative and must not be used.
bool ParseCreative(const std::string& json, const std::string& dir, Creative& out,
                   std::string& error) {
    const Json doc = Json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "creative is not a JSON object";
        return false;
    }
    const auto caption = doc.find("caption");
    if (caption == doc.end() || !caption->is_string()) {
        error = "caption: expected a text";
        return false;
    }
    out.caption = caption->get<std::string>();
    const auto seconds = doc.find("seconds");
    if (seconds != doc.end()) {
        // The type test comes first because get<double> throws on a text. Without the key, out
        // keeps the seconds it came with.
        if (!seconds->is_number() || seconds->get<double>() < 1.0 ||
            seconds->get<double>() > 60.0) {
            error = "seconds: expected 1 to 60";
            return false;
        }
        out.seconds = seconds->get<double>();
    }
    std::vector<std::uint8_t> jpeg;
    // An inline picture wins over pictureFile, which is looked at only when dir is given. With
    // neither, jpeg stays empty and the creative is accepted without a picture.
    if (const auto p = doc.find("picture"); p != doc.end()) {
        if (!p->is_string()) {
            error = "picture: expected base64 text";
            return false;
        }
        auto bytes = DecodeBase64(p->get<std::string>());
        if (!bytes) {
            error = "picture: not base64";
            return false;
        }
        jpeg = std::move(*bytes);
    } else if (const auto f = doc.find("pictureFile"); f != doc.end() && !dir.empty()) {
        if (!f->is_string()) {
            error = "pictureFile: expected a file name";
            return false;
        }
        const auto bytes = ReadFile((std::filesystem::path(dir) / f->get<std::string>()).string());
        if (!bytes) {
            error = "pictureFile: " + f->get<std::string>() + " not readable";
            return false;
        }
        jpeg.assign(bytes->begin(), bytes->end());
    }
    if (!jpeg.empty() && !DecodePicture(jpeg, out, error)) return false;
    return true;
}

// Each character adds six bits to acc, and a byte leaves once eight are there. For "TQ==", T is 19
// and Q is 16, so acc is 19 * 64 + 16 = 1232 with 12 bits; shifted right by 4 this gives 77, the
// letter M. Spaces and line breaks give nullopt, and an empty text gives an empty list.
std::optional<std::vector<std::uint8_t>> DecodeBase64(const std::string& text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t acc = 0;
    int bits = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != '='; ++i) {
        const int v = value(text[i]);
        if (v < 0) return std::nullopt;
        // Old bits may run off the top of acc: at most 12 are pending, and the mask below keeps
        // just the byte wanted.
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>((acc >> bits) & 0xff));
        }
    }
    // After the first '=' only more of them may follow, so "TQ=x" is refused, while "TQ" without
    // padding decodes like "TQ==".
    for (; i < text.size(); ++i)
        if (text[i] != '=') return std::nullopt;
    // Complete input leaves 0, 2 or 4 bits. Six are left when one character stands alone in its
    // group, as the last one in "TWFuT".
    if (bits >= 6) return std::nullopt;  // a lone sixth of a byte
    return out;
}

}  // namespace vel::ads
