// The track content on disk, and the checks that reject broken content.
#include "TrackFixture.hpp"

#include "game/track/TrackValidator.hpp"
#include "platform/core/SceneData.hpp"

#include <set>

namespace vel::test {
namespace {

// Runs the track checks over the shipped scenes file and over small tracks that the tests write
// and then break. Faults surface in two stages: TrackData::Read throws a DataError for a value it
// cannot take, while TrackValidator::Check returns a list of messages for a track that did read.
// Load puts both together and throws once with the messages joined. The tests match message text,
// including the file and the JSON path, so rewording a message or moving a field breaks them.
const std::filesystem::path kRealTrack =
    std::filesystem::path(VELMORA_SOURCE_DIR) / "data" / "track" / "scenes.json";

// One joined string lets a test search all messages with a single find and print the whole list on
// failure. An empty list gives an empty string, which is how a clean track is recognised.
std::string AllErrors(const std::vector<std::string>& errors) {
    std::string s;
    for (auto& e : errors) s += e + "\n";
    return s;
}

TEST_F(TrackTest, RealContentPassesAndHasTheAgreedSize) {
    std::shared_ptr<TrackData> data;
    // ASSERT rather than EXPECT: if Read throws, data stays null and the next line would
    // dereference it.
    ASSERT_NO_THROW(data = TrackData::Read(kRealTrack));
    EXPECT_EQ(AllErrors(TrackValidator::Check(*data)), "");
    EXPECT_GE(data->templates.size(), 30u);
    // The set drops repeats, so a scene listed twice counts once towards the minimum of three.
    std::set<int> normal(data->listIndexScenesNormal.begin(), data->listIndexScenesNormal.end());
    EXPECT_GE(normal.size(), 3u);
    for (int s : normal) EXPECT_GE(data->scenes[s].listTerrain.size(), 20u) << data->sceneNames[s];
    EXPECT_GE(data->listIndexScenesBonus.size(), 1u);
    // Every template has the scenery, a tunnel has a roof for the hero's ceiling check.
    const TrackTemplate* tunnel = data->Find("A05");
    ASSERT_NE(tunnel, nullptr);
    EXPECT_NE(tunnel->object->FindChild("TunnelRoof"), nullptr);
    EXPECT_FALSE(tunnel->info->supportMenu);
}

TEST_F(TrackTest, BrokenContentIsReportedWithFileAndPath) {
    // One track carries four faults: the unknown code "NOPE", a scene with only three codes, the
    // same normal scene listed twice as {0, 0}, and segment S1 referring to an S9 that has no
    // template.
    const auto file =
        WriteTrack({{"S0"}, {"S1", 10.0f, {"S9"}, 50}},
                   {{"S0", "S1", "NOPE", "S0", "S1", "S0"}, {"S0", "S1", "S0"}}, {0, 0});
    auto data = TrackData::Read(file);
    const std::string errors = AllErrors(TrackValidator::Check(*data));
    const std::string f = file.string();
    EXPECT_NE(errors.find(
                  f + ": /scenes/0/codes/2: scene \"S0\": no segment template with code \"NOPE\""),
              std::string::npos)
        << errors;
    EXPECT_NE(
        errors.find(f +
                    ": /scenes/1/codes: scene \"S1\" holds 3 positions; it needs more than the 4"),
        std::string::npos)
        << errors;
    EXPECT_NE(
        errors.find(f + ": /listIndexScenesNormal: needs at least two different normal scenes"),
        std::string::npos)
        << errors;
    // A fault inside a template is reported against the segment file, not the scenes file. S1 is
    // the second template, hence /objects/1.
    const std::string seg = (dir_ / "segments" / "mini.json").string();
    EXPECT_NE(
        errors.find(
            seg +
            ": /objects/1/components/0/listTerrainRan/0: segment \"S1\": no segment template"),
        std::string::npos)
        << errors;
    // Load refuses it as a whole, with every message.
    try {
        (void)TrackData::Load(file);
        // FAIL records the failure and returns from the test; it does not throw a DataError, so
        // the catch below cannot hide it.
        FAIL() << "broken content was accepted";
    } catch (const vel::DataError& e) {
        // Finding messages of two separate checks in one exception shows that Load does not stop
        // at the first fault.
        EXPECT_NE(std::string(e.what()).find("NOPE"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("holds 3 positions"), std::string::npos);
    }
}

TEST_F(TrackTest, UnreadableTemplateNamesItsFileAndPath) {
    const auto file =
        WriteTrack({{"S0"}}, {{"S0", "S0", "S0", "S0", "S0"}, {"S0", "S0", "S0", "S0", "S0"}});
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Read opens it. No scene uses code X, yet Read must still reject the file.
    std::ofstream(dir_ / "segments" / "zbad.json")
        << R"({"objects": [{"name": "X", "components": [{"type": "TerrainInformation", "codeTerrain": "X",
              "lengthTerrain": -2, "coinDisplays": null, "coinInsteads": null}]}]})";
    try {
        (void)TrackData::Read(file);
        FAIL() << "a negative length was accepted";
    } catch (const vel::DataError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("zbad.json: /objects/0/components/0/lengthTerrain"), std::string::npos)
            << what;
    }
}

// Flights cross every segment at the track's one flight height: a roof reaching it, a high
// pickup off it, or no height at all is refused.
TEST_F(TrackTest, FlightHeightMustBeClearAndHoldTheHighPickups) {
    // Five codes per scene satisfy the rule of more than 4 positions, so the length check adds no
    // noise here.
    const std::vector<std::string> five = {"S0", "S0", "S0", "S0", "S0"};
    const auto file = WriteTrack({{"S0"}}, {five, five});
    const auto seg = dir_ / "segments" / "mini.json";
    vel::Json segs = vel::Json::parse(std::ifstream(seg));
    auto& kids = segs["objects"][0]["children"];
    // The box is 1 high and centred at y 19.6, so its top is 19.6 + 0.5 = 20.1, just over the
    // flight height of 20 set below.
    kids.push_back({{"name", "Roof"},
                    {"position", {0, 19.6, 0}},
                    {"components", {{{"type", "BoxCollider"}, {"size", {16, 1, 10}}}}}});
    // It spans x 10 to 14 and its top is at 15 + 15 = 30, so only its sideways position keeps it
    // out of the errors.
    kids.push_back({{"name", "Beside"},  // a tower off the lanes may stand as tall as it likes
                    {"position", {12, 15, 0}},
                    {"components", {{{"type", "BoxCollider"}, {"size", {4, 30, 4}}}}}});
    // Marked as a high item but placed at y 12, not at the flight height of 20, so it must be
    // reported.
    kids.push_back({{"name", "HighCoin"},
                    {"position", {0, 12, 0}},
                    {"components",
                     {{{"type", "ItemInformation"}, {"typeItem", "coin"}, {"heightItem", true}}}}});
    std::ofstream(seg) << segs.dump(1);
    vel::Json scenes = vel::Json::parse(std::ifstream(file));
    scenes["flightHeight"] = 20;
    std::ofstream(file) << scenes.dump(1);

    const std::string errors = AllErrors(TrackValidator::Check(*TrackData::Read(file)));
    EXPECT_NE(errors.find(seg.string() + ": /objects/0: segment \"S0\": \"Roof\" reaches y 20.1"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("high pickup \"HighCoin\" stands at y 12"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("Beside"), std::string::npos) << errors;

    // The same document is written again with only the height changed. Zero is the edge of the
    // rule, since the height must be above 0, and the error now names the scenes file.
    scenes["flightHeight"] = 0;
    std::ofstream(file) << scenes.dump(1);
    EXPECT_NE(AllErrors(TrackValidator::Check(*TrackData::Read(file)))
                  .find(file.string() + ": /flightHeight: expected a height above 0"),
              std::string::npos);
}

}  // namespace
}  // namespace vel::test
