// House ads: a fill only for a configured unit and within the fill share, the creative's
// picture, creatives from the operator's folder, and the counts for /metrics.
#include "server/leaderboard/HouseAds.hpp"
#include "server/leaderboard/HttpServer.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vel::leaderboard {
namespace {

// Builds HouseAds from ServerSettings and checks what Serve replies for a kind and a unit id. A
// fill is status 200 with a JSON creative, anything else is an empty 204, and both are counted per
// kind for RenderMetrics. Settings are read at construction, so each test fills ServerSettings
// before it creates the object.
TEST(HouseAds, FillsConfiguredUnitsWithAPicture) {
    ServerSettings s;
    s.ads = {"pi", "pv", "si", "sv", "fid"};
    HouseAds ads(s);
    const HttpReply fill = ads.Serve(HouseAds::Kind::interstitial, "si");
    ASSERT_EQ(fill.status, 200u);
    const auto creative = nlohmann::json::parse(fill.body);
    EXPECT_FALSE(creative["caption"].get<std::string>().empty());
    EXPECT_EQ(creative["picture"].get<std::string>().rfind("/9j/", 0), 0u) << "a JPEG";
    EXPECT_EQ(ads.Serve(HouseAds::Kind::interstitial, "pv").status, 204u) << "a video unit";
    EXPECT_EQ(ads.Serve(HouseAds::Kind::rewarded, "nobody").status, 204u);
    EXPECT_EQ(ads.Serve(HouseAds::Kind::rewarded, "pv").status, 200u);
    const std::string m = ads.RenderMetrics();
    // Two interstitial calls were made: "si" was filled and "pv" was not, so each counter stands
    // at 1.
    EXPECT_NE(m.find("velmora_house_ad_fills_total{kind=\"interstitial\"} 1"), std::string::npos);
    EXPECT_NE(m.find("velmora_house_ad_no_fills_total{kind=\"interstitial\"} 1"),
              std::string::npos);
    EXPECT_NE(m.find("velmora_house_ad_fills_total{kind=\"rewarded\"} 1"), std::string::npos);
}

TEST(HouseAds, FillShareSpreadsEvenly) {
    ServerSettings s;
    s.adsFillPercent = 25;
    HouseAds ads(s);
    int fills = 0;
    // At 25 percent, eight calls must give exactly two fills. A random draw per call would make
    // this test fail now and then.
    for (int i = 0; i < 8; ++i) fills += ads.Serve(HouseAds::Kind::rewarded, "").status == 200u;
    EXPECT_EQ(fills, 2);
}

TEST(HouseAds, CreativesFromTheOperatorsFolder) {
    ServerSettings s;
    s.adsDir = VELMORA_SOURCE_DIR "/data/ads";
    HouseAds ads(s);
    EXPECT_EQ(ads.loadError(), "");
    const auto c = nlohmann::json::parse(ads.Serve(HouseAds::Kind::rewarded, "").body);
    EXPECT_EQ(c["caption"], "Run further with Velmora Dash");
    s.adsDir = "/nonexistent";
    // The error names the missing file, yet construction succeeds and Serve still has a creative
    // to give.
    HouseAds drawn(s);
    EXPECT_NE(drawn.loadError().find("creatives.json"), std::string::npos);
    EXPECT_EQ(drawn.Serve(HouseAds::Kind::rewarded, "").status, 200u) << "drawn instead";
}

TEST(HouseAds, Base64) {
    EXPECT_EQ(EncodeBase64("Man"), "TWFu");
    // Two bytes give three characters and one "=", one byte gives two and "==", so the length
    // stays a multiple of four.
    EXPECT_EQ(EncodeBase64("Ma"), "TWE=");
    EXPECT_EQ(EncodeBase64("M"), "TQ==");
    EXPECT_EQ(EncodeBase64(""), "");
}

}  // namespace
}  // namespace vel::leaderboard
