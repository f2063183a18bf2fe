// The game's endpoints, remote configuration, health, metrics and the HTML page.
#include "server/leaderboard/LeaderboardService.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/io/Log.hpp"
#include "server/leaderboard/DailyRunInput.hpp"
#include "server/leaderboard/InputRules.hpp"

namespace vel::leaderboard {

namespace {

// Leaves contentType at the plain-text default of HttpReply; callers that send JSON, HTML or
// metrics overwrite it afterwards.
HttpReply Text(unsigned status, std::string body) {
    HttpReply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

std::int64_t NowMicros(std::chrono::system_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
}

// The game reads "name;avatar;score" lines; "null" means there is nobody. The
// multiplayer list, ordered by races won, adds the wins as a fourth field so that the
// order can be read off the rows (older games ignore further fields).
std::string RankingText(const std::vector<RankRow>& rows, bool withWins = false) {
    // An empty list must not become an empty body, since the game looks for the word "null".
    if (rows.empty()) {
        return "null";
    }
    std::string out;
    // Rows are joined without a trailing newline. A row with name "Ana", avatar "Null", score 1200
    // and 3 wins reads "Ana;Null;1200", or "Ana;Null;1200;3" with wins. Nothing is escaped here,
    // so the format relies on names and avatars having been cleaned of ';' and line breaks before
    // they were stored.
    for (const auto& row : rows) {
        if (!out.empty()) {
            out.push_back('\n');
        }
        out += row.name;
        out.push_back(';');
        out += row.avatar;
        out.push_back(';');
        out += std::to_string(row.score);
        if (withWins) {
            out.push_back(';');
            out += std::to_string(row.win);
        }
    }
    return out;
}

}  // namespace

// The settings, store, daily pool and metrics are kept by reference and must outlive the service.
// clock_ supplies the wall time for receipt stamps and for deciding which UTC day it is; request
// durations use the steady clock instead.
LeaderboardService::LeaderboardService(const ServerSettings& settings, ScoreStore& store,
                                       DailyPool& daily, Metrics& metrics)
    : settings_(settings),
      store_(store),
      daily_(daily),
      metrics_(metrics),
      perDevice_(settings.devicePostsPerMinute, settings.devicePostBurst),
      perAddress_(settings.addressPostsPerMinute, settings.addressPostBurst),
      clock_([] { return std::chrono::system_clock::now(); }),
      houseAds_(settings) {
    // A load error is only logged, and construction goes on, so a problem with the ads does not
    // keep the leaderboard from starting.
    if (!houseAds_.loadError().empty()) {
        log::Warn("ads", "house ads: {}; serving the drawn creatives", houseAds_.loadError());
    }
}

// Counts the rejection and builds the 400 in one step, so a caller must send or return the result
// and not count it again.
HttpReply LeaderboardService::Invalid(const std::string& why) {
    metrics_.Reject(Rejection::invalidInput);
    return Text(400, why);
}

// Maps the path to an endpoint, checks method and content type, parses the form, then dispatches.
// Every path must end in one call of `finish`, either here or in the post handler that takes it
// over.
void LeaderboardService::Handle(const HttpRequest& request, HttpServer::ReplyFn reply) {
    const auto started = std::chrono::steady_clock::now();
    const std::size_t q = request.target.find('?');
    // Without a '?', q is npos and substr takes the whole target. `query` is a view into
    // request.target and `name` a view into `path`, so neither may be kept beyond this call.
    const std::string path = request.target.substr(0, q);
    const std::string_view query = q == std::string::npos
                                       ? std::string_view()
                                       : std::string_view(request.target).substr(q + 1);

    Endpoint endpoint = Endpoint::other;
    std::string_view name;
    if (path.size() > settings_.basePath.size() && path.rfind(settings_.basePath, 0) == 0) {
        // With a basePath of "/lb/", the target "/lb/GetScoreCV.php?table=a" gives the name
        // "GetScoreCV.php" and the query "table=a". A path equal to basePath leaves the name empty
        // and matches no game endpoint.
        name = std::string_view(path).substr(settings_.basePath.size());
    }
    if (name == "PostScoreCV.php") {
        endpoint = Endpoint::postScore;
    } else if (name == "GetScoreCountryCV.php") {
        endpoint = Endpoint::countryTop;
    } else if (name == "GetDataMultiplayerCV.php") {
        endpoint = Endpoint::multiplayerTop;
    } else if (name == "GetScoreCV.php") {
        endpoint = Endpoint::worldTop;
    } else if (name == "GetMissions.php") {
        endpoint = Endpoint::missions;
    } else if (name == "GetChallenge.php") {
        endpoint = Endpoint::challenge;
    } else if (name == "DailyRunPost") {
        endpoint = Endpoint::dailyRunPost;
    } else if (name == "DailyRunTop") {
        endpoint = Endpoint::dailyRunTop;
    } else if (name == "ads/interstitial") {
        endpoint = Endpoint::houseAdInterstitial;
    } else if (name == "ads/rewarded") {
        endpoint = Endpoint::houseAdRewarded;
    } else if (path == settings_.configBasePath + "ADS.json") {
        // This and the tests after it compare the full path, so these addresses do not depend on
        // basePath.
        endpoint = Endpoint::remoteConfig;
    } else if (path == "/healthz") {
        endpoint = Endpoint::health;
    } else if (path == "/metrics") {
        endpoint = Endpoint::metrics;
    } else if (path == "/" || path == "/index.html") {
        endpoint = Endpoint::page;
    }

    // Wraps the reply so that each answer is counted with its endpoint, status and duration before
    // it is sent. It captures by value because the post handlers may run it after Handle has
    // returned, and the measured time then includes the wait for verification and storage. It also
    // holds `this`, so the service must outlive pending callbacks.
    auto finish = [this, endpoint, started, reply = std::move(reply)](HttpReply r) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        metrics_.Request(endpoint, r.status, seconds);
        reply(std::move(r));
    };

    const bool isGet = request.method == "GET";
    const bool isPost = request.method == "POST";
    const bool gameEndpoint =
        endpoint == Endpoint::postScore || endpoint == Endpoint::countryTop ||
        endpoint == Endpoint::multiplayerTop || endpoint == Endpoint::worldTop ||
        endpoint == Endpoint::missions || endpoint == Endpoint::challenge ||
        endpoint == Endpoint::dailyRunPost || endpoint == Endpoint::dailyRunTop;
    const bool postOnly = endpoint == Endpoint::postScore || endpoint == Endpoint::dailyRunPost;
    // Unknown paths are answered before the method check, so they get 404 whatever the method, and
    // their query is not parsed.
    if (endpoint == Endpoint::other) {
        finish(Text(404, "Not found"));
        return;
    }
    // The game posts forms; reads may also come as GET with a query. Posting a score
    // changes data, so it takes POST only.
    if ((gameEndpoint && !isPost && !(isGet && !postOnly)) || (!gameEndpoint && !isGet)) {
        HttpReply r = Text(405, "Method not allowed");
        // A 405 must name the permitted methods. The ads, configuration, health, metrics and page
        // endpoints take GET alone, so HEAD is refused there too.
        r.headers.emplace_back("Allow", postOnly ? "POST" : gameEndpoint ? "GET, POST" : "GET");
        finish(std::move(r));
        return;
    }
    // A missing content type is accepted. The test compares only the start, so a suffix such as ";
    // charset=UTF-8" passes.
    if (isPost && !request.contentType.empty() &&
        request.contentType.rfind("application/x-www-form-urlencoded", 0) != 0) {
        metrics_.Reject(Rejection::invalidInput);
        finish(Text(415, "Form must be application/x-www-form-urlencoded"));
        return;
    }
    // A POST is read from its body alone and its query string is ignored. The parse runs for every
    // known endpoint, so a malformed query gets a 400 even on /healthz.
    FormResult parsed = parser_.Parse(isPost ? std::string_view(request.body) : query);
    if (!parsed.form) {
        finish(Invalid("Bad form: " + parsed.error));
        return;
    }
    // The form lives only until Handle returns. The post handlers therefore copy the fields their
    // callbacks need into a ScorePost.
    const Form& form = *parsed.form;
    switch (endpoint) {
        case Endpoint::postScore:
            // `finish` is moved away here, so this case has to return at once and must not fall
            // through to the 404 at the end.
            PostScore(form, request.remoteAddress, std::move(finish));
            return;
        case Endpoint::countryTop:
        case Endpoint::multiplayerTop:
        case Endpoint::worldTop:
            finish(Ranking(form, endpoint));
            return;
        case Endpoint::dailyRunPost:
            DailyRunPost(form, request.remoteAddress, std::move(finish));
            return;
        case Endpoint::dailyRunTop:
            finish(DailyRunTop(form));
            return;
        case Endpoint::missions:
        case Endpoint::challenge:
            finish(Daily(form, endpoint == Endpoint::missions));
            return;
        case Endpoint::remoteConfig:
            finish(RemoteConfig());
            return;
        case Endpoint::houseAdInterstitial:
        case Endpoint::houseAdRewarded:
            // An absent unit is passed on as an empty string.
            finish(houseAds_.Serve(endpoint == Endpoint::houseAdInterstitial
                                       ? HouseAds::Kind::interstitial
                                       : HouseAds::Kind::rewarded,
                                   form.Get("unit").value_or("")));
            return;
        case Endpoint::health:
            // A 503 lets a probe that looks only at the status code see that storage is down.
            finish(store_.Healthy() ? Text(200, "ok") : Text(503, "storage unavailable"));
            return;
        case Endpoint::metrics: {
            HttpReply r = Text(200, metrics_.Render() + houseAds_.RenderMetrics());
            // This content type, with its version, is the one Prometheus expects for its text
            // format.
            r.contentType = "text/plain; version=0.0.4; charset=utf-8";
            finish(std::move(r));
            return;
        }
        case Endpoint::page:
            finish(Page(form));
            return;
        case Endpoint::other:
        case Endpoint::count:
            break;
    }
    // Reached only through the two cases that break. It keeps the rule that a request gets an
    // answer even if a new endpoint is added without a case above.
    finish(Text(404, "Not found"));
}

// Checks the fields one after another; the first bad one is answered and ends the call, so nothing
// reaches the store until all have passed. `done` must be called once on each path, directly or
// from the store's callback.
void LeaderboardService::PostScore(const Form& form, const std::string& address, Done done) {
    auto field = [&](const char* key) { return form.Get(key); };
    // The table must be one of the configured names, compared exactly, so a client cannot create a
    // table by posting to it.
    const auto table = field("table");
    if (!table || std::find(settings_.tables.begin(), settings_.tables.end(), *table) ==
                      settings_.tables.end()) {
        done(Invalid("Unknown table"));
        return;
    }
    ScorePost post;
    post.table = std::string(*table);
    const auto device = field("idUser");
    if (!device || !IsValidDevice(*device)) {
        done(Invalid("Bad idUser"));
        return;
    }
    post.device = std::string(*device);
    const auto name = field("name");
    // cleanName is empty both for an absent field and for malformed UTF-8; the reply below looks
    // at `name` to tell the two apart.
    auto cleanName = name ? CleanText(*name, settings_.maxNameLength) : std::nullopt;
    if (!cleanName) {
        done(Invalid(name ? "Name is not UTF-8" : "Missing name"));
        return;
    }
    // A name can be present and still clean down to nothing: " ; " turns into spaces, is trimmed
    // to "" and is stored as "No name".
    post.name = cleanName->empty() ? "No name" : std::move(*cleanName);
    // A bad avatar never refuses the post; it is replaced by "Null". A bad country does refuse it,
    // while an absent one counts as "Null".
    post.avatar = NormalizeAvatar(field("avatar").value_or("Null"), settings_.maxAvatarLength);
    const auto score = field("score");
    // The ceiling is exclusive: with a scoreCeiling of 1000, 999 is accepted and 1000 is answered
    // with "Bad score".
    const auto scoreValue = score ? ParseCount(*score, settings_.scoreCeiling) : std::nullopt;
    if (!scoreValue) {
        done(Invalid("Bad score"));
        return;
    }
    post.score = *scoreValue;
    const auto country = NormalizeCountry(field("country").value_or("Null"));
    if (!country) {
        done(Invalid("Bad country"));
        return;
    }
    post.country = *country;
    // The two arrays are read with the same index, so their order must match; a swap would store
    // wins as losses. The key also appears in the error text, as in "Bad win".
    const char* counters[] = {"win", "lose", "fail"};
    std::int64_t* targets[] = {&post.win, &post.lose, &post.fail};
    for (int i = 0; i < 3; ++i) {
        // An absent counter reads as 0, so a post without these three fields is still accepted.
        const auto value = ParseCount(field(counters[i]).value_or("0"), settings_.counterCeiling);
        if (!value) {
            done(Invalid(fmt::format("Bad {}", counters[i])));
            return;
        }
        *targets[i] = *value;
    }
    // Checked last, so malformed posts never use up a player's allowance.
    if (!perAddress_.Allow(address) || !perDevice_.Allow(post.table + '\n' + post.device)) {
        // The address limiter is asked first, and when it refuses, the device limiter is not asked
        // at all. The device key joins table and device with a line break, which IsValidDevice
        // bars from device ids, and gives each table its own allowance.
        metrics_.Reject(Rejection::rateLimited);
        HttpReply r = Text(429, "Too many posts, try again later");
        r.headers.emplace_back("Retry-After", "60");
        done(std::move(r));
        return;
    }
    // Stamped once the post is accepted, from clock_, in microseconds since the Unix epoch.
    post.receivedAtUs = NowMicros(clock_());
    // The callback owns `done` from here on, so the player reads "Done" only after the store has
    // reported the score as stored. Overload is also counted as a rejection; a storage failure is
    // not.
    store_.Submit(std::move(post), [this, done = std::move(done)](PostStatus status) {
        switch (status) {
            case PostStatus::stored:
                done(Text(200, "Done"));
                return;
            case PostStatus::overloaded:
                metrics_.Reject(Rejection::overloaded);
                done(Text(503, "Server busy, try again later"));
                return;
            case PostStatus::failed:
                done(Text(500, "Storage error"));
                return;
        }
    });
}

// Serves the three list endpoints, which differ only in the store query and in whether wins are
// printed.
HttpReply LeaderboardService::Ranking(const Form& form, Endpoint which) {
    const auto table = form.Get("table");
    if (!table || std::find(settings_.tables.begin(), settings_.tables.end(), *table) ==
                      settings_.tables.end()) {
        return Invalid("Unknown table");
    }
    // Without a limit field the caller gets the longest list permitted.
    int limit = settings_.maxListLimit;
    if (const auto raw = form.Get("limit")) {
        // The ceiling of one million keeps the value within int for the cast below. With a
        // maxListLimit of 100, a limit of 5000 is cut to 100, while 0 and 1000000 are refused as
        // "Bad limit".
        const auto value = ParseCount(*raw, 1000000);
        if (!value || *value < 1) {
            return Invalid("Bad limit");
        }
        limit = static_cast<int>(std::min<std::int64_t>(*value, settings_.maxListLimit));
    }
    std::optional<std::vector<RankRow>> rows;
    if (which == Endpoint::multiplayerTop) {
        rows = store_.MultiplayerTop(*table, limit);
    } else if (which == Endpoint::countryTop) {
        const auto country = NormalizeCountry(form.Get("country").value_or("Null"));
        if (!country) {
            return Invalid("Bad country");
        }
        // A player without a known country races the whole world.
        rows = *country == "Null" ? store_.WorldTop(*table, limit)
                                  : store_.CountryTop(*table, *country, limit);
    } else {
        rows = store_.WorldTop(*table, limit);
    }
    // No value means the query failed; an empty list is a normal result and is sent as "null" with
    // status 200.
    if (!rows) {
        return Text(500, "Storage error");
    }
    return Text(200, RankingText(*rows, which == Endpoint::multiplayerTop));
}

// The day of a record is the UTC day, the same for every player; field 1 carries it, so
// the records of two days never read alike. The game keeps its own guard on the device's
// local day: a record it completed is not taken again until its next local day begins.
HttpReply LeaderboardService::Daily(const Form& form, bool missions) {
    const auto table = form.Get("table");
    if (!table) {
        return Invalid("Missing table");
    }
    // Flooring the time to whole days gives the UTC date: 23:59 still belongs to the old day,
    // 00:00 to the new one.
    const auto today = std::chrono::floor<std::chrono::days>(clock_());
    const DailyPool::Record record = daily_.RecordFor(*table, today);
    // A mission record asked of the challenge address (or the other way round) would be
    // stored by the game as a broken record of the other kind.
    if (record.lookup != DailyPool::Lookup::unknownTable && record.isMission != missions) {
        return Invalid(missions ? "Not a mission table" : "Not a challenge table");
    }
    // An unknown table skips the kind test above and is reported here under its own message. A
    // known table with no record for today is no error: it answers "null" with status 200.
    switch (record.lookup) {
        case DailyPool::Lookup::unknownTable:
            return Invalid("Unknown table");
        case DailyPool::Lookup::empty:
            return Text(200, "null");
        case DailyPool::Lookup::found:
            return Text(200, record.text);
    }
    return Text(200, "null");
}

// A daily run enters its day's board only when the game's own simulation, run again on the
// replay by a verifier, ends on the score the player sent, on that day's track.
void LeaderboardService::DailyRunPost(const Form& form, const std::string& address, Done done) {
    // post.table is not set on this route; post.day and post.replay are filled instead, which
    // PostScore leaves alone.
    ScorePost post;
    const auto device = form.Get("id");
    if (!device || !IsValidDevice(*device)) {
        done(Invalid("Bad id"));
        return;
    }
    post.device = std::string(*device);
    const auto name = form.Get("name");
    auto cleanName = name ? CleanText(*name, settings_.maxNameLength) : std::nullopt;
    if (!cleanName) {
        done(Invalid(name ? "Name is not UTF-8" : "Missing name"));
        return;
    }
    post.name = cleanName->empty() ? "No name" : std::move(*cleanName);
    post.avatar = NormalizeAvatar(form.Get("avatar").value_or("Null"), settings_.maxAvatarLength);
    const auto country = NormalizeCountry(form.Get("country").value_or("Null"));
    if (!country) {
        done(Invalid("Bad country"));
        return;
    }
    post.country = *country;
    const auto score = form.Get("score");
    const auto scoreValue = score ? ParseCount(*score, settings_.scoreCeiling) : std::nullopt;
    if (!scoreValue) {
        done(Invalid("Bad score"));
        return;
    }
    post.score = *scoreValue;
    const auto dateText = form.Get("date");
    const auto day = dateText ? ParseDay(*dateText) : std::nullopt;
    if (!day) {
        done(Invalid("Bad date"));
        return;
    }
    // Today's run, or yesterday's sent just after midnight UTC; older days are closed.
    const auto today = std::chrono::floor<std::chrono::days>(clock_());
    // On the 2nd, runs dated the 1st and the 2nd pass. The 3rd is refused, even if it has already
    // begun where the player is.
    if (*day != today && *day != today - std::chrono::days(1)) {
        done(Invalid("Date is not today or yesterday (UTC)"));
        return;
    }
    // The day is formatted again from the parsed value, because the verifier's date is later
    // compared with this string.
    post.day = FormatDay(*day);
    const auto replayText = form.Get("replay");
    if (!replayText || replayText->empty()) {
        done(Invalid("Missing replay"));
        return;
    }
    // Base64 turns every 3 bytes into 4 characters, so a maxReplayBytes of 10 permits (10 + 2) / 3
    // * 4 = 16 characters. Testing the text first avoids decoding something that is bound to be
    // too large.
    if (replayText->size() > (settings_.maxReplayBytes + 2) / 3 * 4) {
        metrics_.Reject(Rejection::bodyTooLarge);
        done(Text(413, "Replay too large"));
        return;
    }
    // The decoder gets the text as the form parser left it, with spaces where '+' was sent, so it
    // has to read a space as '+'. Only the stored copy is restored below.
    auto replay = DecodeBase64(*replayText);
    if (!replay) {
        done(Invalid("Bad replay"));
        return;
    }
    // The test on the text rounds up to whole groups: 16 characters can hold 12 bytes when the
    // limit is 10, so the exact size is checked here.
    if (replay->size() > settings_.maxReplayBytes) {
        metrics_.Reject(Rejection::bodyTooLarge);
        done(Text(413, "Replay too large"));
        return;
    }
    // Without a verifier no run can be accepted. Answering before the limiters are asked means
    // such an attempt does not touch the player's allowance.
    if (verifier_ == nullptr) {
        done(Text(503, "Daily runs are not taken now"));
        return;
    }
    // The "daily\n" prefix takes the place of the table name in the device key, so daily runs have
    // an allowance of their own. The address limiter is the one PostScore uses.
    if (!perAddress_.Allow(address) || !perDevice_.Allow("daily\n" + post.device)) {
        metrics_.Reject(Rejection::rateLimited);
        HttpReply r = Text(429, "Too many posts, try again later");
        r.headers.emplace_back("Retry-After", "60");
        done(std::move(r));
        return;
    }
    // Taken before the run is queued, so waiting for a verifier does not change the recorded time.
    post.receivedAtUs = NowMicros(clock_());
    // The store keeps the Base64 text; the decoded bytes go to the verifier.
    post.replay = std::string(*replayText);
    for (char& c : post.replay) {
        c = c == ' ' ? '+' : c;  // kept as the game sent it, before the form turned '+' to ' '
    }
    // The callbacks below run on a verifier thread, then on the store's writer thread.
    auto shared = std::make_shared<Done>(std::move(done));
    // `done` is shared because three places may need it: this callback, the store's callback
    // inside it, and the queue-full answer below, which comes after this lambda has been moved
    // away. The lambda is mutable so that it can move `post` on to the store, hence it must run at
    // most once.
    auto verified = [this, post = std::move(post), shared](VerifyOutcome outcome) mutable {
        Done& reply = *shared;
        VerifyResult result = VerifyResult::verified;
        switch (outcome.kind) {
            case VerifyOutcome::Kind::played:
                // A replay that plays cleanly is not enough: mode, date and score must all agree.
                // If the player sent 1200 and the replay ends on 1180, the run is a mismatch.
                if (outcome.mode != "daily" || outcome.date != post.day ||
                    outcome.score != post.score) {
                    result = VerifyResult::mismatch;
                }
                break;
            case VerifyOutcome::Kind::refused:
                result = VerifyResult::invalid;
                break;
            case VerifyOutcome::Kind::crashed:
                result = VerifyResult::crash;
                break;
            case VerifyOutcome::Kind::timedOut:
                result = VerifyResult::timeout;
                break;
            case VerifyOutcome::Kind::unavailable:  // not started, or the server stops
                // Returns before the metrics call, since no verdict on the run was reached.
                reply(Text(503, "Daily runs are not taken now"));
                return;
        }
        // Counts accepted and refused runs alike, with the time the check took.
        metrics_.Verified(result, outcome.seconds);
        if (result != VerifyResult::verified) {
            // Only a mismatch is logged, with both sets of values. The log line reads `post`, so
            // it has to stay ahead of the move into the store.
            if (result == VerifyResult::mismatch) {
                log::Info(
                    "verify", "daily run of {} refused: sent {} on {}, replay gives {} ({}) on {}",
                    post.device, post.score, post.day, outcome.score, outcome.mode, outcome.date);
            }
            // Mismatch, unplayable replay, crash and timeout all give the player the same answer;
            // the metrics keep them apart.
            reply(Text(422, "Refused"));
            return;
        }
        store_.Submit(std::move(post), [this, shared](PostStatus status) {
            Done& answer = *shared;
            switch (status) {
                case PostStatus::stored:
                    answer(Text(200, "Done"));
                    return;
                case PostStatus::overloaded:
                    metrics_.Reject(Rejection::overloaded);
                    answer(Text(503, "Server busy, try again later"));
                    return;
                case PostStatus::failed:
                    answer(Text(500, "Storage error"));
                    return;
            }
        });
    };
    // False means the run was not queued, and the reply is sent from here. For one reply per
    // request, Submit must not also run the callback in that case. The replay bytes are moved out
    // and must not be used afterwards.
    if (!verifier_->Submit(std::move(*replay), std::move(verified))) {
        metrics_.VerifyQueueFull();
        HttpReply r = Text(429, "Too many daily runs to check, try again later");
        r.headers.emplace_back("Retry-After", "10");
        (*shared)(std::move(r));
    }
}

// The day's top 30, then the asking device's own place: "rank;R;S", 0 when it has none.
HttpReply LeaderboardService::DailyRunTop(const Form& form) {
    // Unlike posting, reading accepts any date that parses, so the boards of past days stay
    // available.
    const auto dateText = form.Get("date");
    const auto day = dateText ? ParseDay(*dateText) : std::nullopt;
    if (!day) {
        return Invalid("Bad date");
    }
    const auto device = form.Get("id");
    if (!device || !IsValidDevice(*device)) {
        return Invalid("Bad id");
    }
    const std::string dayText = FormatDay(*day);
    const auto rows = store_.DailyTop(dayText, 30);
    const auto rank = store_.DailyRankOf(dayText, *device);
    // Both queries must succeed; a failure of either gives a 500 rather than a board without its
    // rank line.
    if (!rows || !rank) {
        return Text(500, "Storage error");
    }
    std::string out;
    // Each row ends with a line break, so the rank line is always the last one: "Ana;Null;1200",
    // then "rank;7;900". An empty board is just the rank line, not "null" as in RankingText.
    for (const auto& row : *rows) {
        out += fmt::format("{};{};{}\n", row.name, row.avatar, row.score);
    }
    out += fmt::format("rank;{};{}", rank->rank, rank->score);
    return Text(200, std::move(out));
}

HttpReply LeaderboardService::RemoteConfig() const {
    // The node names are ours; the leaf names are the ones the game reads, spelling and all.
    const nlohmann::json node = {
        {"primary",
         {{"intestetial", settings_.ads.primaryInterstitial},
          {"video", settings_.ads.primaryVideo}}},
        {"second",
         {{"intestetial", settings_.ads.secondInterstitial}, {"video", settings_.ads.secondVideo}}},
        {"fallback", {{"id", settings_.ads.fallbackId}}},
    };
    // dump() throws on strings that are not valid UTF-8, so the configured ad ids have to be
    // valid. In the initializer above, the double braces make an object; a single pair such as
    // {"id", x} would become an array.
    HttpReply r = Text(200, node.dump());
    r.contentType = "application/json";
    return r;
}

HttpReply LeaderboardService::Page(const Form& query) {
    const std::string& table = settings_.pageTable;
    // The form's "World" option sends an empty country, which NormalizeCountry turns into "Null",
    // the same as opening the page without a query.
    const auto country = NormalizeCountry(query.Get("country").value_or("Null"));
    if (!country) {
        return Invalid("Bad country");
    }
    const bool world = *country == "Null";
    const auto rows = world ? store_.WorldTop(table, 30) : store_.CountryTop(table, *country, 30);
    const auto countries = store_.Countries(table);
    // An empty ranking or country list still renders; only a failed query ends in an error.
    if (!rows || !countries) {
        return Text(500, "Storage error");
    }
    std::string html;
    html +=
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>Velmora Dash leaderboard</title><style>"
        "body{font-family:sans-serif;margin:2em auto;max-width:40em}"
        "table{border-collapse:collapse;width:100%}"
        "td,th{padding:.3em .6em;border-bottom:1px solid #ccc;text-align:left}"
        "td.score{text-align:right}</style></head><body>\n"
        "<h1>Velmora Dash &mdash; top 30</h1>\n"
        "<form method=\"get\" action=\"/\"><label for=\"country\">Country</label> "
        "<select id=\"country\" name=\"country\">"
        "<option value=\"\">World</option>";
    // Country codes come from the store and go into an attribute as well as into element text, so
    // they are escaped like any other stored text.
    for (const auto& c : *countries) {
        html += fmt::format("<option value=\"{0}\"{1}>{0}</option>", HtmlEscape(c),
                            !world && c == *country ? " selected" : "");
    }
    // A valid code with no entry in the list gets its own option. Without it the browser would
    // show "World" selected above an empty country ranking.
    if (!world && std::find(countries->begin(), countries->end(), *country) == countries->end()) {
        html += fmt::format("<option value=\"{0}\" selected>{0}</option>", HtmlEscape(*country));
    }
    html += "</select> <button type=\"submit\">Show</button></form>\n";
    html += fmt::format("<h2 id=\"scope\">{}</h2>\n", world ? "World" : HtmlEscape(*country));
    if (rows->empty()) {
        html += "<p id=\"empty\">No scores yet.</p>\n";
    } else {
        html +=
            "<table id=\"ranking\"><thead><tr><th>#</th><th>Name</th><th>Score</th></tr>"
            "</thead><tbody>\n";
        // The rank is simply the row's position in the store's order, so equal scores still get
        // consecutive numbers.
        int rank = 1;
        for (const auto& row : *rows) {
            // The name is free text from a player and must pass through HtmlEscape; rank and score
            // are numbers and need no escaping.
            html += fmt::format(
                "<tr><td>{}</td><td class=\"name\">{}</td><td class=\"score\">{}</td>"
                "</tr>\n",
                rank++, HtmlEscape(row.name), row.score);
        }
        html += "</tbody></table>\n";
    }
    html += "</body></html>\n";
    HttpReply r = Text(200, std::move(html));
    r.contentType = "text/html; charset=utf-8";
    // Player names are shown here; no script may run whatever they contain.
    r.headers.emplace_back("Content-Security-Policy",
                           "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
    // Stops browsers from guessing a type other than the declared HTML.
    r.headers.emplace_back("X-Content-Type-Options", "nosniff");
    return r;
}

}  // namespace vel::leaderboard
