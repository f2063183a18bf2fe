// Writing and checking replay files.
#include "game/state/ReplayFile.hpp"

#include <cstdio>
#include <sstream>

namespace vel {
namespace {

// Turns a recorded run into text and back, one JSON object per line: a header, then the inputs in
// frame order, then an end line if the run finished. Writing joins the three line builders.
// Reading goes through a wrapper that turns JSON exceptions into an error text, around a
// line-by-line parser that checks each value before storing it. The current game identity is kept
// separately, as one process-wide value that is set and read through two free functions.
constexpr const char* kFormat = "velmora-replay";
// Works out to 2,160,000. The parser applies it to input frames and to both end and steps on the
// end line.
constexpr long kMaxFrame = 60L * 60 * 60 * 10;  // ten hours at 60 frames a second

bool KnownCommand(char c) {
    switch (c) {
        case 'L':
        case 'R':
        case 'U':
        case 'D':
        case 'B':
        case 'I':
        case 'K':
        case 'A':
        case 'G':
            return true;
        default:
            return false;
    }
}

// Checks the shape and the ranges, not the length of each month: 2024-13-01 fails on the month,
// while 2024-02-31 passes. The size test comes first so that the fixed indexes after it stay
// inside the string.
bool IsDate(const std::string& s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (s[i] < '0' || s[i] > '9') return false;
    const int month = (s[5] - '0') * 10 + (s[6] - '0');
    const int day = (s[8] - '0') * 10 + (s[9] - '0');
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// A function-local static is built on first use, so the identity can be set or read during static
// initialisation of other code too.
GameIdentity& Identity() {
    static GameIdentity id;
    return id;
}

// Indent -1 keeps the output on one line, which the line-based format depends on. The replace
// handler swaps invalid UTF-8 for the replacement character, where the default handler would
// throw.
std::string Compact(const vel::Json& j) {
    return j.dump(-1, ' ', false, vel::Json::error_handler_t::replace);
}

}  // namespace

void SetGameIdentity(GameIdentity id) {
    Identity() = std::move(id);
}
const GameIdentity& CurrentGameIdentity() {
    return Identity();
}

std::string ReplayFile::Header() const {
    // Keys in this order: the format comes first, so a reader knows the file at once.
    nlohmann::ordered_json h = nlohmann::ordered_json::object();
    h["format"] = kFormat;
    h["version"] = kVersion;
    h["game"] = game;
    h["content"] = content;
    h["seed"] = seed;
    h["mode"] = mode;
    // An empty date is written as null, and the parser turns null back into an empty date.
    h["date"] = date.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(date);
    h["fps"] = fps;
    h["values"] = values;
    return h.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Flags are written only when set and the item only when present, so a late R at frame 120 gives
// {"f":120,"c":"R","p":1}. The command goes in unescaped, which suits the plain letters
// KnownCommand accepts; the item is free text and goes through Compact for quoting.
std::string ReplayFile::EventLine(const ReplayEvent& e) {
    // Written by hand: the lines are the bulk of a replay and nlohmann's object keeps
    // its keys sorted, which would put the frame last.
    std::string s = "{\"f\":" + std::to_string(e.frame) + ",\"c\":\"" + e.command + "\"";
    if (e.more) s += ",\"m\":1";
    if (e.late) s += ",\"p\":1";
    if (!e.item.empty()) s += ",\"i\":" + Compact(vel::Json(e.item));
    return s + "}";
}

std::string ReplayFile::EndLine() const {
    return "{\"end\":" + std::to_string(endFrame) + ",\"steps\":" + std::to_string(steps) +
           ",\"score\":" + std::to_string(score) + "}";
}

std::string ReplayFile::Text() const {
    std::string out = Header() + "\n";
    for (const ReplayEvent& e : events) out += EventLine(e) + "\n";
    // A run that has not ended gets no end line, and the parser accepts such a text with ended
    // left false.
    if (ended) out += EndLine() + "\n";
    return out;
}

// Errors caught here carry no line number, unlike those ParseLines reports itself. They come from
// typed reads such as value(), which throws when a key is present with another type, for example
// "m":"x".
std::optional<ReplayFile> ReplayFile::Parse(const std::string& text, std::string& error) {
    try {
        return ParseLines(text, error);
    } catch (const vel::Json::exception&) {
        // A key of the wrong type (a text where a number belongs, ...).
        error = "a value of the wrong type";
        return std::nullopt;
    }
}

std::optional<ReplayFile> ReplayFile::ParseLines(const std::string& text, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    ReplayFile r;
    bool header = false;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(number) + ": " + what;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        // Counted before blank lines are skipped, so the number in an error matches the line in
        // the text.
        ++number;
        // getline splits on \n only, so text with Windows line ends still carries a \r here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // With exceptions turned off, bad JSON comes back as a discarded value, so the error can
        // name its line.
        vel::Json j = vel::Json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
        // The first line that is not blank must be the header; everything after it is an input or
        // the end line.
        if (!header) {
            if (j.value("format", std::string()) != kFormat) return fail("not a velmora replay");
            if (!j.contains("version") || !j["version"].is_number_integer() ||
                j["version"].get<int>() != kVersion)
                return fail(
                    "replay format version " +
                    (j.contains("version") ? Compact(j["version"]) : std::string("missing")) +
                    " is not " + std::to_string(kVersion));
            if (!j.contains("game") || !j["game"].is_string()) return fail("no game version");
            if (!j.contains("content") || !j["content"].is_string()) return fail("no content hash");
            // A negative seed is refused because the library stores it as a signed number, while
            // zero and above parse as unsigned.
            if (!j.contains("seed") || !j["seed"].is_number_unsigned()) return fail("no seed");
            r.game = j["game"].get<std::string>();
            r.content = j["content"].get<std::string>();
            r.seed = j["seed"].get<uint64_t>();
            r.mode = j.value("mode", std::string("normal"));
            if (r.mode != "normal" && r.mode != "daily")
                return fail("mode must be normal or daily");
            if (j.contains("date") && !j["date"].is_null()) {
                if (!j["date"].is_string() || !IsDate(j["date"].get<std::string>()))
                    return fail("date must be YYYY-MM-DD or null");
                r.date = j["date"].get<std::string>();
            }
            if (r.mode == "daily" && r.date.empty()) return fail("a daily run needs its date");
            if (j.contains("fps")) {
                if (!j["fps"].is_number_integer() || j["fps"].get<int>() < 1 ||
                    j["fps"].get<int>() > 1000)
                    return fail("fps must be a whole number from 1 to 1000");
                r.fps = j["fps"].get<int>();
            }
            if (j.contains("values")) {
                if (!j["values"].is_object()) return fail("values must be an object");
                r.values = j["values"];
            }
            header = true;
            continue;
        }
        if (r.ended) return fail("input after the run's end");
        if (j.contains("end")) {
            // The type test runs before get, and the range test keeps both counts between 0 and
            // kMaxFrame. The score is left out of this check, so it may be negative.
            auto whole = [&](const char* k) {
                return j.contains(k) && j[k].is_number_integer() && j[k].get<long>() >= 0 &&
                       j[k].get<long>() <= kMaxFrame;
            };
            if (!whole("end") || !whole("steps") || !j.contains("score") ||
                !j["score"].is_number_integer())
                return fail("the end line needs whole numbers end, steps and score");
            r.endFrame = j["end"].get<long>();
            r.steps = j["steps"].get<long>();
            r.score = j["score"].get<long>();
            // An input on the end frame itself is allowed; only a later one is refused.
            if (!r.events.empty() && r.events.back().frame > r.endFrame)
                return fail("input after the run's end");
            r.ended = true;
            continue;
        }
        if (!j.contains("f") || !j["f"].is_number_integer())
            return fail("an input needs its frame f");
        ReplayEvent e;
        e.frame = j["f"].get<long>();
        if (e.frame < 0 || e.frame > kMaxFrame) return fail("frame out of range");
        // Equal frames pass, so several inputs can share a frame and keep their order in the text.
        if (!r.events.empty() && e.frame < r.events.back().frame)
            return fail("inputs out of order");
        const std::string c = j.value("c", std::string());
        // A missing c becomes an empty string and fails the size test; the message then shows
        // null.
        if (c.size() != 1 || !KnownCommand(c[0]))
            return fail("unknown command " + Compact(j.value("c", vel::Json())));
        e.command = c[0];
        e.more = j.value("m", 0) == 1;
        e.late = j.value("p", 0) == 1;
        if (e.command == 'I') {
            if (!j.contains("i") || !j["i"].is_string() || j["i"].get<std::string>().empty())
                return fail("a booster input needs its item i");
            e.item = j["i"].get<std::string>();
        }
        r.events.push_back(std::move(e));
    }
    // Reached without a header only when the text is empty or holds nothing but blank lines.
    if (!header) {
        error = "empty replay";
        return std::nullopt;
    }
    return r;
}

}  // namespace vel
