// JSON file preference store with atomic replacement.
#include "platform/io/PrefsStore.hpp"

#include "platform/io/Log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>

namespace vel {
namespace {

// Keeps a map of text and integer entries in memory and writes it to one JSON file when Save is
// called. Open sets the key filter and then loads: ReadEntries drives an EntryReader over the
// input, which types, clamps and bounds the entries, and its map replaces the shared one only
// after the whole input has parsed. Put applies the same size limits to later writes. Load, Put
// and DeleteKey keep unknownBytes equal to the summed EntryBytes of entries the filter rejects, so
// the filter must give a key the same answer while the store is open.
struct Store {
    std::filesystem::path dir;
    std::map<std::string, PrefsStore::Value> entries;
    PrefsStore::KeyFilter isKnownKey;
    std::size_t unknownBytes = 0;  // keys plus values of entries the filter does not know
    long flushes = 0;
};

// The one store of the process, built on first use; the static methods of PrefsStore have no other
// state.
Store& S() {
    static Store s;
    return s;
}

constexpr const char* kFileName = "prefs.json";
// Ignored entries named one by one in the log; the rest only counted.
constexpr int kNamedInLog = 10;

std::string Timestamp() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    // UTC, to match the Z that ends the text, and the reentrant form, which fills the local tm
    // instead of a shared one.
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// A key as a log line may show it: short, printable.
std::string LogKey(std::string_view key) {
    std::string out;
    for (char c : key.substr(0, 48)) {
        // Control characters become '?', so a key holding a line break cannot split the log line.
        // The cast keeps bytes from 0x80 up from counting as negative and being replaced too.
        out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    }
    if (key.size() > 48) out += "...";
    return out;
}

bool IsKnown(const std::string& key) {
    const auto& filter = S().isKnownKey;
    // An unset filter counts every key as known, which switches the room limit off.
    return !filter || filter(key);
}

std::size_t EntryBytes(const std::string& key, const PrefsStore::Value& v) {
    // An integer is counted as its longest text.
    return key.size() + (std::holds_alternative<int>(v) ? 11 : std::get<std::string>(v).size());
}

// Moves an unreadable store aside so nothing the player had is deleted.
void KeepAside(const std::filesystem::path& file, const std::string& why) {
    std::filesystem::path aside = file;
    aside += ".corrupt-" + Timestamp();
    std::error_code ec;
    // Two bad files within one second would get the same name, so a counter is added (-1, -2 and
    // so on) until the name is free; a rename onto an existing file would replace it.
    for (int n = 1; std::filesystem::exists(aside, ec); ++n) {
        aside = file;
        aside += ".corrupt-" + Timestamp() + "-" + std::to_string(n);
    }
    std::filesystem::rename(file, aside, ec);
    log::Warn("Prefs", "store {} unreadable ({}); kept aside as {}, starting from defaults",
              file.string(), why, aside.string());
}

// Reads the top object entry by entry, without building a document: a huge store costs
// its own size, not a tree of it. Nested values are skipped whole.
class EntryReader {
  public:
    using json = nlohmann::json;

    explicit EntryReader(PrefsStore::LoadReport& report) : report_(report) {}

    std::map<std::string, PrefsStore::Value> entries;
    std::size_t unknownBytes = 0;

    bool null() { return Odd("null"); }
    bool boolean(bool) { return Odd("a flag"); }
    bool number_integer(json::number_integer_t v) {
        if (depth_ != 1) return TopLevel();
        // The parser sends negative integers here and the others to number_unsigned. For example,
        // -3000000000 is outside and becomes INT_MIN.
        return Take(Clamp(v, v < INT_MIN || v > INT_MAX));
    }
    bool number_unsigned(json::number_unsigned_t v) {
        if (depth_ != 1) return TopLevel();
        // Compared while still unsigned: a value past the range of long long must not reach the
        // cast below. 3000000000 is over and becomes INT_MAX.
        const bool over = v > static_cast<json::number_unsigned_t>(INT_MAX);
        return Take(Clamp(over ? INT_MAX : static_cast<long long>(v), over));
    }
    bool number_float(json::number_float_t, const std::string& text) {
        if (depth_ != 1) return TopLevel();
        // An integer too long even for 64 bits arrives here; it is still an integer.
        const bool negative = !text.empty() && text[0] == '-';
        // Only an optional minus and digits count as an integer. A 30-digit number is clamped to
        // INT_MAX, while 1.5 and 1e3 hold other characters and are ignored as fractions.
        const std::string_view digits = std::string_view(text).substr(negative ? 1 : 0);
        if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos) {
            return Take(Clamp(negative ? INT_MIN : INT_MAX, true));
        }
        return Odd("a fraction");
    }
    bool string(std::string& v) {
        if (depth_ != 1) return TopLevel();
        // This limit holds for known keys too; only the room limit in Take spares them.
        if (v.size() > PrefsStore::kMaxValueBytes) {
            Drop(key_.size() + v.size());
            return true;
        }
        return Take(std::move(v));
    }
    bool binary(json::binary_t&) { return Odd("binary"); }
    bool start_object(std::size_t) {
        if (depth_ == 0) {
            depth_ = 1;
            return true;
        }
        // Logged and counted once, for the entry itself. The deeper depth then makes the callbacks
        // pass over what is inside until the matching end.
        if (depth_ == 1) Odd("an object");
        ++depth_;
        return true;
    }
    bool end_object() {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) {
        if (depth_ == 0) return TopLevel();
        if (depth_ == 1) Odd("a list");
        ++depth_;
        return true;
    }
    bool end_array() {
        --depth_;
        return true;
    }
    bool key(std::string& k) {
        // Keys of nested objects are passed over, so key_ keeps naming the entry of the top
        // object.
        if (depth_ == 1) key_ = std::move(k);
        return true;
    }
    bool parse_error(std::size_t at, const std::string&, const nlohmann::detail::exception&) {
        report_.readable = false;
        // Keeps a reason that was already recorded.
        if (report_.why.empty())
            report_.why = "not JSON (error at byte " + std::to_string(at) + ")";
        return false;
    }

  private:
    // A value outside the top object: the text is not a store.
    bool TopLevel() {
        if (depth_ == 0) {
            report_.readable = false;
            report_.why = "not a JSON object";
            return false;
        }
        return true;  // inside a skipped nested value
    }

    bool Odd(const char* what) {
        if (depth_ == 0) return TopLevel();
        if (depth_ > 1) return true;
        // The count goes up even when nothing is logged: with 12 such entries, ten are named and
        // ReadEntries then reports the total of 12.
        if (report_.ignored++ < kNamedInLog) {
            log::Warn("Prefs", "entry '{}' is {}, not a text or an integer; ignored", LogKey(key_),
                      what);
        }
        return true;
    }

    int Clamp(long long v, bool outside) {
        if (outside) {
            if (report_.clamped++ < kNamedInLog) {
                log::Warn("Prefs", "entry '{}' is past 32 bits; clamped", LogKey(key_));
            }
        }
        return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
    }

    void Drop(std::size_t bytes) {
        ++report_.dropped;
        report_.droppedBytes += bytes;
    }

    bool Take(PrefsStore::Value v) {
        const bool known = IsKnown(key_);
        auto it = entries.find(key_);
        // A repeated key first gives back the bytes of its earlier copy. If "ab" held "xyz" (5
        // bytes) and now holds "hello" (7 bytes), the total goes from 5 to 0 to 7.
        if (!known && it != entries.end()) unknownBytes -= EntryBytes(key_, it->second);
        if (!known) {
            const std::size_t bytes = EntryBytes(key_, v);
            // An entry that fills the room exactly still fits.
            if (unknownBytes + bytes > PrefsStore::kMaxUnknownBytes) {
                // A later copy of a key replaces the earlier one, even when it is dropped.
                if (it != entries.end()) entries.erase(it);
                Drop(bytes);
                return true;
            }
            unknownBytes += bytes;
        }
        if (it != entries.end()) {
            it->second = std::move(v);
        } else {
            entries.emplace(key_, std::move(v));
        }
        return true;
    }

    PrefsStore::LoadReport& report_;
    // Open containers around the current value: 0 outside the top object, 1 for its direct
    // entries, more inside a skipped value. In {"a":1,"b":{"c":2}} the 1 arrives at depth 1 and is
    // taken; the 2 arrives at depth 2 and is skipped.
    int depth_ = 0;
    std::string key_;
};

// `input` is a text or a stream: a file is read as it is parsed, never held whole.
template <class Input>
PrefsStore::LoadReport ReadEntries(Input&& input) {
    PrefsStore::LoadReport report;
    EntryReader reader(report);
    // A callback that returns false stops the parse and makes this false. Text after the closing
    // brace is a parse error as well, so entries read before it are discarded with the reader.
    const bool ok = nlohmann::json::sax_parse(std::forward<Input>(input), &reader);
    if (!ok || !report.readable) {
        report.readable = false;
        if (report.why.empty()) report.why = "not JSON";
        return report;
    }
    auto& s = S();
    // The count must move together with the map it was taken from, because Put and DeleteKey go on
    // adjusting it.
    s.entries = std::move(reader.entries);
    s.unknownBytes = reader.unknownBytes;
    if (report.ignored > 0) {
        log::Warn("Prefs", "{} entries of another type than text or integer ignored",
                  report.ignored);
    }
    if (report.dropped > 0) {
        log::Warn("Prefs",
                  "{} entries ({} bytes) dropped: too long, or past the room for keys "
                  "the game does not use",
                  report.dropped, report.droppedBytes);
    }
    return report;
}

bool ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return true;  // absent: a fresh store
    const PrefsStore::LoadReport report = ReadEntries(in);
    if (!report.readable) {
        // An existing but empty file ends up here too, since empty text is not JSON.
        KeepAside(file, report.why);
        return false;
    }
    return true;
}

bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        // write may take fewer bytes than asked. If 6000 of 10000 are taken, the next round starts
        // at offset 6000 and asks for 4000.
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool PrefsStore::Open(const std::filesystem::path& dir, KeyFilter isKnownKey) {
    auto& s = S();
    s.entries.clear();
    s.unknownBytes = 0;
    // Must be set before ReadFile, because the reader asks the filter about each entry it takes.
    s.isKnownKey = std::move(isKnownKey);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        log::Error("Prefs", "cannot create prefs folder {}: {}", dir.string(), ec.message());
        // An empty dir marks a store that lives only in memory: Save then returns false and
        // FilePath is empty.
        s.dir.clear();
        return false;
    }
    s.dir = dir;
    // The result does not change Open's own: after an unreadable file the store is usable and
    // empty.
    ReadFile(dir / kFileName);
    return true;
}

PrefsStore::LoadReport PrefsStore::ReadText(std::string_view text) {
    // Cleared before parsing, so an unreadable text leaves an empty store, not the previous
    // entries. The filter given to Open stays in force.
    S().entries.clear();
    S().unknownBytes = 0;
    return ReadEntries(text);
}

void PrefsStore::Close() {
    S().entries.clear();
    S().unknownBytes = 0;
    S().isKnownKey = {};
    S().dir.clear();
}

std::filesystem::path PrefsStore::FilePath() {
    return S().dir.empty() ? std::filesystem::path{} : S().dir / kFileName;
}

bool PrefsStore::HasKey(const std::string& key) {
    return S().entries.count(key) != 0;
}

std::string PrefsStore::GetString(const std::string& key, const std::string& def) {
    auto it = S().entries.find(key);
    if (it == S().entries.end()) return def;
    // An entry of the other type yields the default; nothing is converted. For a key holding the
    // integer 5, HasKey is true and GetString returns def.
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return def;
}

int PrefsStore::GetInt(const std::string& key, int def) {
    auto it = S().entries.find(key);
    if (it == S().entries.end()) return def;
    if (auto* v = std::get_if<int>(&it->second)) return *v;
    return def;
}

namespace {

// Checks both limits before it changes anything, so a refused write leaves the old entry and the
// byte count as they were.
bool Put(const std::string& key, PrefsStore::Value v) {
    auto& s = S();
    if (const auto* text = std::get_if<std::string>(&v);
        text && text->size() > PrefsStore::kMaxValueBytes) {
        log::Error("Prefs", "value of '{}' is {} bytes, past the {} a value may hold; not stored",
                   LogKey(key), text->size(), PrefsStore::kMaxValueBytes);
        return false;
    }
    auto it = s.entries.find(key);
    if (!IsKnown(key)) {
        const std::size_t before = it == s.entries.end() ? 0 : EntryBytes(key, it->second);
        // The old entry's bytes are taken off first, so only growth needs room. With 65000 bytes
        // used, replacing a 100-byte entry by a 700-byte one gives 65600, past the 65536 allowed,
        // and is refused.
        const std::size_t after = s.unknownBytes - before + EntryBytes(key, v);
        if (after > PrefsStore::kMaxUnknownBytes) {
            log::Error("Prefs", "no room for '{}' beside the game's own keys; not stored",
                       LogKey(key));
            return false;
        }
        s.unknownBytes = after;
    }
    if (it != s.entries.end()) {
        it->second = std::move(v);
    } else {
        s.entries.emplace(key, std::move(v));
    }
    return true;
}

}  // namespace

bool PrefsStore::SetString(const std::string& key, const std::string& value) {
    return Put(key, value);
}

bool PrefsStore::SetInt(const std::string& key, int value) {
    return Put(key, value);
}

void PrefsStore::DeleteKey(const std::string& key) {
    auto& s = S();
    auto it = s.entries.find(key);
    if (it == s.entries.end()) return;
    // Measured before the erase, which ends the life of it->second.
    if (!IsKnown(key)) s.unknownBytes -= EntryBytes(key, it->second);
    s.entries.erase(it);
}

void PrefsStore::DeleteAll() {
    S().entries.clear();
    S().unknownBytes = 0;
}

bool PrefsStore::Save() {
    auto& s = S();
    if (s.dir.empty()) return false;
    // Starts as an object so that an empty store is written as {}; a null would be refused as "not
    // a JSON object" on the next load.
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, v] : s.entries) {
        if (auto* i = std::get_if<int>(&v)) {
            j[k] = *i;
        } else {
            j[k] = std::get<std::string>(v);
        }
    }
    // Invalid UTF-8 in a text must not lose the whole store: replace it on output.
    const std::string data = j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
    const auto file = s.dir / kFileName;
    // The temporary file lies in the same folder because rename replaces atomically only within
    // one file system.
    auto tmp = file;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        log::Error("Prefs", "cannot write {}", tmp.string());
        return false;
    }
    // The data must be on disk before the rename; otherwise a crash could leave the final name on
    // an incomplete file.
    bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
    // close stands first so that it runs, and frees the descriptor, even after a failed write.
    ok = (::close(fd) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), file.c_str()) != 0) {
        log::Error("Prefs", "flush of {} failed; the previous store is kept", file.string());
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    int dfd = ::open(s.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    // Reached only once the rename has succeeded; not being able to open the folder for syncing
    // does not make the save fail.
    ++s.flushes;
    return true;
}

const std::map<std::string, PrefsStore::Value>& PrefsStore::Entries() {
    // This is the live map, not a copy: later writes show through it, and a deletion or reload
    // invalidates iterators into it.
    return S().entries;
}

long PrefsStore::FlushCount() {
    return S().flushes;
}

}  // namespace vel
