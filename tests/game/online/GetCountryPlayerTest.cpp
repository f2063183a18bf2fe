// The country code: the language guess at start, the location lookup and its reply.
#include "game/online/GetCountryPlayer.hpp"

#include "game/online/OnlineFixture.hpp"
#include "platform/net/LocationService.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vel::test {
namespace {

// A reply kept on disk whose first result lies in France; the tests below expect "FR" from it. If
// the file cannot be opened the result is an empty string, and the tests that expect "FR" fail.
std::string SampleReply() {
    std::ifstream in(std::string(VELMORA_SOURCE_DIR) + "/tests/game/online/geocode_reply.xml");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A position source that takes `initSeconds` of game time to get a fix, or fails.
class FakeLocation final : public vel::LocationService {
  public:
    bool enabled = true;
    bool fails = false;
    // Counted on the game clock from Start, so a test can let 25 seconds pass without waiting that
    // long.
    double initSeconds = 2.0;
    // The tests compare these to see that each lookup starts the source once and stops it again,
    // also after a failure.
    int starts = 0, stops = 0;
    bool IsEnabledByUser() const override { return enabled; }
    void Start() override {
        ++starts;
        startedAt_ = vel::Time::timeAsDouble();
        running_ = true;
    }
    void Stop() override {
        ++stops;
        running_ = false;
    }
    Status status() const override {
        // Worked out on each call from the elapsed time: with 2.0 seconds it reports Initializing
        // until two seconds after Start, then Running, or Failed if fails is set. After Stop it is
        // Stopped whatever the time.
        if (!running_) return Status::Stopped;
        if (vel::Time::timeAsDouble() - startedAt_ < initSeconds) return Status::Initializing;
        return fails ? Status::Failed : Status::Running;
    }
    float latitude() const override { return 48.8566f; }
    float longitude() const override { return 2.3522f; }

  private:
    double startedAt_ = 0;
    bool running_ = false;
};

TEST(GetCountryPlayerReply, TakesTheCountryComponentOfTheFirstResult) {
    EXPECT_EQ(GetCountryPlayer::CountryFromGeocodeReply(SampleReply()), "FR");

    // Builds a reply with a single result, so a case varies just the status and the address
    // components.
    const auto reply = [](const std::string& status, const std::string& components) {
        return "<GeocodeResponse><status>" + status + "</status><result>" + components +
               "</result></GeocodeResponse>";
    };
    const std::string country =
        "<address_component><short_name>JP</short_name><type>country</type></address_component>";
    const std::string street =
        "<address_component><short_name>Main St</short_name><type>route</type>"
        "</address_component>";
    // The street stands before the country, so taking the first short name would give "Main St"
    // instead of "JP".
    EXPECT_EQ(GetCountryPlayer::CountryFromGeocodeReply(reply("OK", street + country)), "JP");
    // Type before the short name within a component is just as good.
    EXPECT_EQ(GetCountryPlayer::CountryFromGeocodeReply(
                  reply("OK",
                        "<address_component><type>country</type><short_name>KR</short_name>"
                        "</address_component>")),
              "KR");
    // Each of these must give no value at all, not an empty string, hence the has_value check
    // below.
    struct Case {
        const char* what;
        std::string xml;
    } none[] = {
        {"not OK", reply("ZERO_RESULTS", country)},
        {"no country", reply("OK", street)},
        // The street's short name must not stand in for a country without one.
        {"country without code",
         reply("OK", street + "<address_component><type>country</type></address_component>")},
        {"unreadable", "<GeocodeResponse><status>OK</status><result>"},
        {"no result", "<GeocodeResponse><status>OK</status></GeocodeResponse>"},
        {"empty", ""},
    };
    for (const Case& c : none) {
        EXPECT_FALSE(GetCountryPlayer::CountryFromGeocodeReply(c.xml).has_value()) << c.what;
    }
}

// The leaderboard refuses every post whose country is not two letters: nothing else may
// reach the store, however the reply spells it.
TEST(GetCountryPlayerReply, OnlyATwoLetterCodeIsTaken) {
    // The short name goes into the XML unescaped, so "&lt;b&gt;" has to be written as entities to
    // keep the document well formed.
    const auto reply = [](const std::string& shortName) {
        return "<GeocodeResponse><status>OK</status><result><address_component><short_name>" +
               shortName +
               "</short_name><type>country</type></address_component></result></GeocodeResponse>";
    };
    // Lower and mixed case are accepted and come out as capitals. Length alone is not enough:
    // "N1", "N;" and the accented letter are each two bytes and are still refused.
    struct Case {
        const char* shortName;
        std::optional<std::string> expected;
    } cases[] = {
        {"NL", "NL"},           {"nl", "NL"},
        {"Nl", "NL"},           {"NLD", std::nullopt},
        {"N", std::nullopt},    {"N1", std::nullopt},
        {"N L", std::nullopt},  {"\xc3\x89", std::nullopt},  // one accented letter, two bytes
        {"Null", std::nullopt}, {"&lt;b&gt;", std::nullopt},
        {"N;", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetCountryPlayer::CountryFromGeocodeReply(reply(c.shortName)), c.expected)
            << c.shortName;
    }
}

class GetCountryPlayerTest : public OnlineTest {
  protected:
    void TearDown() override {
        // The tests register a FakeLocation that is local to the test body, so the pointer must
        // not stay behind for the base teardown or the next test.
        vel::LocationService::Set(nullptr);
        OnlineTest::TearDown();
    }
    static std::string Stored() { return SaveLoadData::LoadData("CodeCountry", true); }
};

// A stored "Null" counts as nothing stored, just as "FRANCE" does, so both give way to the guess
// "ES", while a stored "DE" wins over the "US" of English. A language the table does not know,
// Klingon, stores "Null".
TEST_F(GetCountryPlayerTest, GuessesFromTheLanguageOnlyWhenNothingIsStored) {
    struct Case {
        const char* language;
        const char* stored;  // nullptr: nothing stored
        const char* expected;
    } cases[] = {
        {"Spanish", nullptr, "ES"},
        {"English", nullptr, "US"},
        {"Klingon", nullptr, "Null"},
        {"Spanish", "Null", "ES"},
        {"English", "DE", "DE"},
        // A code no score post could carry, from an older build, is guessed afresh.
        {"Spanish", "FRANCE", "ES"},
    };
    for (const Case& c : cases) {
        // Removes the code left by the previous case, which would otherwise count as stored and
        // block the guess.
        SaveLoadData::DeleteVar("CodeCountry");
        if (c.stored) {
            ASSERT_TRUE(SaveLoadData::SaveData("CodeCountry", c.stored, true));
        }
        vel::Device::SetSystemLanguage(c.language);
        auto* country = Spawn<GetCountryPlayer>("Country");
        EXPECT_EQ(Stored(), c.expected) << c.language << " / " << (c.stored ? c.stored : "-");
        vel::Destroy(&country->gameObject());
        vel::Engine::Get().Frame(1.0 / 60);
    }
    // The desktop has no position source: nothing else happens.
    EXPECT_FALSE(vel::LocationService::Get().IsEnabledByUser());
    // No routine is left running, so no lookup is waiting for a position.
    EXPECT_EQ(vel::Engine::Get().routineCount(), 0u);
}

// With the language read from the locale, its region names the country ("vi_VN" is VN,
// "en_GB" is GB, where the language alone says US); a locale without one uses the table.
TEST_F(GetCountryPlayerTest, TheLocalesRegionNamesTheCountry) {
    const char* before = std::getenv("LC_ALL");
    // Copied because setenv may invalidate the memory getenv returned. Afterwards the pointer
    // serves only to tell an unset variable from an empty one.
    const std::string saved = before ? before : "";
    for (auto [locale, expected] : {std::pair{"vi_VN.UTF-8", "VN"}, std::pair{"en_GB.UTF-8", "GB"},
                                    std::pair{"es.UTF-8", "ES"}}) {
        ::setenv("LC_ALL", locale, 1);
        vel::Device::SetSystemLanguage("");  // read from the locale, as on a desktop
        SaveLoadData::DeleteVar("CodeCountry");
        auto* country = Spawn<GetCountryPlayer>("Country");
        EXPECT_EQ(Stored(), expected) << locale;
        vel::Destroy(&country->gameObject());
        vel::Engine::Get().Frame(1.0 / 60);
    }
    // The environment belongs to the whole process, so the old value is put back, or the variable
    // removed if there was none, before other tests read the locale.
    if (before)
        ::setenv("LC_ALL", saved.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
}

TEST_F(GetCountryPlayerTest, LooksUpThePositionAndStoresItsCountry) {
    vel::test::LoopbackHttp geocoder([](const vel::test::LoopbackRequest&) {
        return vel::test::LoopbackReply{200, SampleReply(), "application/xml"};
    });
    // The base has no trailing slash; the request line checked below starts with a single one.
    vel::Settings::Get().reverseGeocodeBase = "http://127.0.0.1:" + std::to_string(geocoder.port());
    FakeLocation location;
    vel::LocationService::Set(&location);
    vel::Device::SetSystemLanguage("German");

    Spawn<GetCountryPlayer>("Country");
    EXPECT_EQ(Stored(), "DE");  // the guess first
    // The guess is replaced only once the fix has come, after two seconds of game time, and the
    // geocoder has answered.
    ASSERT_TRUE(RunUntil([] { return Stored() == "FR"; }, 600));
    EXPECT_EQ(location.starts, 1);
    EXPECT_EQ(location.stops, 1);
    const auto got = geocoder.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "GET");
    // The coordinates are written as short decimals with a point, in the order latitude,
    // longitude.
    EXPECT_EQ(got[0].target, "/maps/api/geocode/xml?latlng=48.8566,2.3522&sensor=true");
}

// Runs each way a lookup can fail against a stored "IT". In every case the code must survive, the
// source must be stopped once and the routine must end.
TEST_F(GetCountryPlayerTest, FailuresLeaveTheStoredCode) {
    std::string replyBody = "<GeocodeResponse><status>OVER_QUERY_LIMIT</status></GeocodeResponse>";
    int replyStatus = 200;
    // The responder reads the status and body by reference, so each case changes the answer
    // without a new server.
    vel::test::LoopbackHttp geocoder([&](const vel::test::LoopbackRequest&) {
        return vel::test::LoopbackReply{replyStatus, replyBody, "application/xml"};
    });
    vel::Settings::Get().reverseGeocodeBase = geocoder.base();
    ASSERT_TRUE(SaveLoadData::SaveData("CodeCountry", "IT", true));
    FakeLocation location;
    vel::LocationService::Set(&location);

    // The order matters: "status not OK" relies on the body set at the top of the test, which the
    // HTTP error case then overwrites.
    struct Case {
        const char* what;
        double initSeconds;
        bool fails;
        int status;
        bool asksGeocoder;
    } cases[] = {
        {"no fix in 20 s", 25.0, false, 200, false}, {"location failed", 1.0, true, 200, false},
        {"status not OK", 0.5, false, 200, true},    {"HTTP error", 0.5, false, 500, true},
        {"odd country code", 0.5, false, 200, true},
    };
    // The server keeps its requests across the cases, so this runs along as a total: 0, 0, 1, 2, 3
    // after the five cases.
    size_t asked = 0;
    for (const Case& c : cases) {
        location.initSeconds = c.initSeconds;
        location.fails = c.fails;
        location.starts = location.stops = 0;
        replyStatus = c.status;
        if (c.status != 200) replyBody = SampleReply();  // a country, but behind an error
        if (std::string(c.what) == "odd country code") {
            replyBody = SampleReply();
            const auto at = replyBody.find("<short_name>FR<");
            ASSERT_NE(at, std::string::npos);
            // The 15 characters are "<short_name>" (12) plus "FR<" (3). The reply stays well
            // formed and differs only in a country name where the code should be.
            replyBody.replace(at, 15, "<short_name>France<");
        }
        auto* country = Spawn<GetCountryPlayer>("Country");
        // Waits for the routine to end, not for a stored value, since a failure changes nothing
        // that could be watched.
        ASSERT_TRUE(RunUntil([] { return vel::Engine::Get().routineCount() == 0; }, 3000))
            << c.what;
        EXPECT_EQ(Stored(), "IT") << c.what;
        EXPECT_EQ(location.stops, 1) << c.what;
        if (c.asksGeocoder) ++asked;
        EXPECT_EQ(geocoder.received().size(), asked) << c.what;
        vel::Destroy(&country->gameObject());
        vel::Engine::Get().Frame(1.0 / 60);
    }
}

}  // namespace
}  // namespace vel::test
