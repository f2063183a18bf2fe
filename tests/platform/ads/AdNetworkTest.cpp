// The ad networks of the desktop: the shipped creatives, which network may fill under
// the test switches, and malformed creatives from a server.
#include "platform/ads/AdNetwork.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace vel::ads {
namespace {

// Takes ad networks through load, show and close, and feeds good and bad input to the creative
// parser and the base64 decoder. The fill mode is one setting shared by all networks and decides
// which of them may fill, so tests that change it hold a ModeGuard. A house network has to be
// loaded before each show and reports its progress to a listener, while the fallback network is
// ready without a Load call.
const std::string kCreatives =
    (std::filesystem::path(VELMORA_SOURCE_DIR) / "data" / "ads" / "creatives.json").string();

// Runs at scope exit, so the mode is reset even when an ASSERT leaves the test early. It sets real
// rather than the mode found before, so nested guards would not restore an outer choice.
struct ModeGuard {
    ~ModeGuard() { SetFillMode(FillMode::real); }
};

TEST(AdNetwork, ShippedCreativesAreAlwaysReadyWithTheirPictures) {
    ModeGuard guard;
    auto fallback = MakeFallbackNetwork(kCreatives);
    for (AdKind kind : {AdKind::interstitial, AdKind::rewarded}) {
        ASSERT_TRUE(fallback->IsLoaded(kind));
        const auto c = fallback->Show(kind);
        ASSERT_TRUE(c);
        EXPECT_FALSE(c->caption.empty());
        EXPECT_EQ(c->width, 240);
        // Four bytes per pixel: 240 x 400 x 4 = 384000 bytes.
        EXPECT_EQ(c->rgba.size(), 240u * 400u * 4u);
        EXPECT_TRUE(fallback->IsLoaded(kind)) << "ready again after a show";
    }
    // Shows are counted per kind: the loop also showed an interstitial, which must not appear in
    // this count.
    EXPECT_EQ(fallback->shows(AdKind::rewarded), 1);
    // A switch naming another network silences the fallback although its creatives are present,
    // and IsLoaded and Show must agree on that.
    SetFillMode(FillMode::primary);
    EXPECT_FALSE(fallback->IsLoaded(AdKind::rewarded));
    EXPECT_FALSE(fallback->Show(AdKind::rewarded));
}

// Without an address a house network never fills, except under a test switch naming it.
TEST(AdNetwork, HouseNetworkWithoutAddressFillsOnlyUnderItsTestSwitch) {
    ModeGuard guard;
    struct Case {
        FillMode mode;
        bool fills;
    };
    for (const Case& c :
         {Case{FillMode::real, false}, Case{FillMode::fill, true}, Case{FillMode::primary, true},
          Case{FillMode::second, false}, Case{FillMode::nofill, false}}) {
        SetFillMode(c.mode);
        auto primary = MakeHouseNetwork("primary", "", kCreatives);
        std::vector<std::string> events;
        // The message is appended only when there is one, so a success logs a bare name such as
        // "loaded" and a failure logs "failedToLoad:" with its reason.
        primary->SetListener([&](AdKind, AdEvent e, const std::string& m) {
            events.push_back(std::string(EventName(e)) + (m.empty() ? "" : ":" + m));
        });
        primary->Load(AdKind::rewarded, "unit");
        EXPECT_EQ(primary->IsLoaded(AdKind::rewarded), c.fills);
        // The result must have been reported by the time Load returns, exactly once. The ASSERT
        // also guards the events[0] access below.
        ASSERT_EQ(events.size(), 1u);
        // rfind with position 0 tests for a prefix, which leaves the reason after "failedToLoad"
        // free to change.
        EXPECT_EQ(events[0].rfind(c.fills ? "loaded" : "failedToLoad", 0), 0u) << events[0];
        if (!c.fills) continue;
        const auto shown = primary->Show(AdKind::rewarded);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->network, "primary");
        EXPECT_FALSE(primary->IsLoaded(AdKind::rewarded)) << "a shown ad is gone";
        // With true passed, the reward must be reported before the close, so a listener can grant
        // it before it handles the closing.
        primary->Closed(AdKind::rewarded, true);
        EXPECT_EQ(events,
                  (std::vector<std::string>{"loaded", "opening", "started", "rewarded", "closed"}));
    }
}

TEST(AdNetwork, MalformedCreativesAreRefusedWithAReason) {
    struct Case {
        const char* json;
        const char* error;
    };
    // "AAAA" is valid base64 for three zero bytes, so it passes the decoder and fails later as a
    // picture. Only the "picture: " prefix is checked for it.
    for (const Case& c : {Case{"[1]", "creative is not a JSON object"},
                          Case{R"({"seconds": 5})", "caption: expected a text"},
                          Case{R"({"caption": "x", "seconds": 600})", "seconds: expected 1 to 60"},
                          Case{R"({"caption": "x", "picture": "%%%"})", "picture: not base64"},
                          Case{R"({"caption": "x", "picture": "AAAA"})", "picture: "}}) {
        Creative out;
        std::string error;
        EXPECT_FALSE(ParseCreative(c.json, {}, out, error)) << c.json;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    Creative plain;
    std::string error;
    EXPECT_TRUE(ParseCreative(R"({"caption": "Run!"})", {}, plain, error)) << error;
    // Only the caption is required: a missing duration becomes 5 seconds and a missing picture
    // leaves the pixels empty.
    EXPECT_EQ(plain.seconds, 5.0);
    EXPECT_TRUE(plain.rgba.empty());
}

// Four characters carry three bytes, and each "=" at the end takes one byte away. Refused are an
// incomplete group, a character after the padding and a space inside the text; a refusal is an
// empty optional, not an empty vector.
TEST(AdNetwork, Base64) {
    EXPECT_EQ(DecodeBase64("TWFu"), (std::vector<std::uint8_t>{'M', 'a', 'n'}));
    EXPECT_EQ(DecodeBase64("TWE="), (std::vector<std::uint8_t>{'M', 'a'}));
    EXPECT_EQ(DecodeBase64("TQ=="), (std::vector<std::uint8_t>{'M'}));
    EXPECT_EQ(DecodeBase64(""), std::vector<std::uint8_t>{});
    EXPECT_FALSE(DecodeBase64("T"));
    EXPECT_FALSE(DecodeBase64("TQ=a"));
    EXPECT_FALSE(DecodeBase64("T Q=="));
}

}  // namespace
}  // namespace vel::ads
