// AdNetwork: what the game asks of an ad network (load, loaded?, show, and the events it
// reports), and the three networks of the desktop game: house ads from a velmora-server
// address (the primary network and the second one) and the creatives shipped in data/.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vel::ads {

enum class AdKind { interstitial, rewarded };

// The events a network reports about its ads, in the order they usually come.
enum class AdEvent { loaded, failedToLoad, opening, started, rewarded, closed, leftApplication };

[[nodiscard]] const char* KindName(AdKind kind);
[[nodiscard]] const char* EventName(AdEvent event);

// One advertisement as the game shows it: a picture (RGBA, rows bottom first; empty when
// the creative has none) and a caption, shown for `seconds`.
struct Creative {
    std::string caption;
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    double seconds = 5.0;
    std::string network;  // the network that served it
};

// Which networks may fill. `real` asks every network as it is configured; the others are
// the test switches of the headless game: every network, none, or just one of them fills
// (a house network without an address then serves the shipped test creative, as the test
// mode of an ad network does).
enum class FillMode { real, fill, nofill, primary, second, fallback };

// "fill", "nofill", "primary", "second", "fallback"; nothing for another text.
[[nodiscard]] std::optional<FillMode> ParseFillMode(const std::string& text);
void SetFillMode(FillMode mode);
[[nodiscard]] FillMode GetFillMode();

// Extra values a request carries to the network (targeting); the order is kept.
using RequestValues = std::vector<std::pair<std::string, std::string>>;

class AdNetwork {
  public:
    using Listener = std::function<void(AdKind, AdEvent, const std::string& message)>;
    virtual ~AdNetwork() = default;

    // "primary", "second" or "fallback".
    [[nodiscard]] const std::string& name() const { return name_; }
    // Starts loading one ad of `kind` for `unitId`; a load under way is replaced.
    virtual void Load(AdKind kind, const std::string& unitId, const RequestValues& values = {}) = 0;
    [[nodiscard]] virtual bool IsLoaded(AdKind kind) const = 0;
    // Hands out the loaded ad and forgets it (reports opening and started); nothing when
    // none is loaded.
    std::optional<Creative> Show(AdKind kind);
    // The ad shown last was closed; `watched` when a rewarded one ran to its end (then
    // "rewarded" is reported before "closed").
    void Closed(AdKind kind, bool watched);
    // Moves loads along; the game calls it every frame. Empty for a network whose loads
    // finish at once (nothing is ever in flight there).
    virtual void Poll() {}

    void SetListener(Listener listener) { listener_ = std::move(listener); }
    [[nodiscard]] int shows(AdKind kind) const { return shows_[Index(kind)]; }

  protected:
    explicit AdNetwork(std::string name) : name_(std::move(name)) {}
    // May this network fill under the current fill mode?
    [[nodiscard]] bool MayFill() const;
    void Report(AdKind kind, AdEvent event, const std::string& message = {});
    virtual std::optional<Creative> TakeLoaded(AdKind kind) = 0;
    static int Index(AdKind kind) { return kind == AdKind::interstitial ? 0 : 1; }

  private:
    std::string name_;
    Listener listener_;
    int shows_[2] = {0, 0};
};

// House ads served by velmora-server under `baseAddress` ("http://host:port/"):
// GET <base>ads/interstitial?unit=ID and <base>ads/rewarded?unit=ID, a creative as JSON
// or 204 for no fill. An empty address never fills, except under the test switches,
// which fill it with the test ad of `testCreatives` (a creatives file).
[[nodiscard]] std::unique_ptr<AdNetwork> MakeHouseNetwork(std::string name, std::string baseAddress,
                                                          std::string testCreatives);
// The creatives shipped in `file` (data/ads/creatives.json): always ready, offline too.
[[nodiscard]] std::unique_ptr<AdNetwork> MakeFallbackNetwork(std::string file);

// A creative from its JSON form: caption, seconds, and a picture either as base64 JPEG
// ("picture") or as a JPEG file in `dir` ("pictureFile", beside the creatives file). False with
// `error` set for a malformed one.
bool ParseCreative(const std::string& json, const std::string& dir, Creative& out,
                   std::string& error);

// Standard base64 (with or without padding); nothing for a malformed text.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> DecodeBase64(const std::string& text);

}  // namespace vel::ads
