// JSON file preference store with atomic replacement.
#include "platform/io/PrefsStore.hpp"

#include "platform/io/Log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace vel {
namespace {

struct Store {
    std::filesystem::path dir;
    std::map<std::string, PrefsStore::Value> entries;
    long flushes = 0;
};

Store& S() {
    static Store s;
    return s;
}

constexpr const char* kFileName = "prefs.json";

std::string Timestamp() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// Moves an unreadable store aside so nothing the player had is deleted.
void KeepAside(const std::filesystem::path& file, const std::string& why) {
    std::filesystem::path aside = file;
    aside += ".corrupt-" + Timestamp();
    std::error_code ec;
    for (int n = 1; std::filesystem::exists(aside, ec); ++n) {
        aside = file;
        aside += ".corrupt-" + Timestamp() + "-" + std::to_string(n);
    }
    std::filesystem::rename(file, aside, ec);
    log::Warn("Prefs", "store {} unreadable ({}); kept aside as {}, starting from defaults",
              file.string(), why, aside.string());
}

bool ReadFile(const std::filesystem::path& file, std::map<std::string, PrefsStore::Value>& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return true;  // absent: a fresh store
    std::stringstream ss;
    ss << in.rdbuf();
    nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded() || !j.is_object()) {
        KeepAside(file, j.is_discarded() ? "not JSON" : "not a JSON object");
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it->is_string()) {
            out[it.key()] = it->get<std::string>();
        } else if (it->is_number_integer()) {
            out[it.key()] = static_cast<int>(it->get<long long>());
        } else {
            out.clear();
            KeepAside(file, "entry '" + it.key() + "' is neither text nor integer");
            return false;
        }
    }
    return true;
}

bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool PrefsStore::Open(const std::filesystem::path& dir) {
    auto& s = S();
    s.entries.clear();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        log::Error("Prefs", "cannot create prefs folder {}: {}", dir.string(), ec.message());
        s.dir.clear();
        return false;
    }
    s.dir = dir;
    ReadFile(dir / kFileName, s.entries);
    return true;
}

void PrefsStore::Close() {
    S().entries.clear();
    S().dir.clear();
}

std::filesystem::path PrefsStore::FilePath() {
    return S().dir.empty() ? std::filesystem::path{} : S().dir / kFileName;
}

bool PrefsStore::HasKey(const std::string& key) { return S().entries.count(key) != 0; }

std::string PrefsStore::GetString(const std::string& key, const std::string& def) {
    auto it = S().entries.find(key);
    if (it == S().entries.end()) return def;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return def;
}

int PrefsStore::GetInt(const std::string& key, int def) {
    auto it = S().entries.find(key);
    if (it == S().entries.end()) return def;
    if (auto* v = std::get_if<int>(&it->second)) return *v;
    return def;
}

void PrefsStore::SetString(const std::string& key, const std::string& value) {
    S().entries[key] = value;
}

void PrefsStore::SetInt(const std::string& key, int value) { S().entries[key] = value; }

void PrefsStore::DeleteKey(const std::string& key) { S().entries.erase(key); }

void PrefsStore::DeleteAll() { S().entries.clear(); }

bool PrefsStore::Save() {
    auto& s = S();
    if (s.dir.empty()) return false;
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
    auto tmp = file;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        log::Error("Prefs", "cannot write {}", tmp.string());
        return false;
    }
    bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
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
    ++s.flushes;
    return true;
}

const std::map<std::string, PrefsStore::Value>& PrefsStore::Entries() { return S().entries; }

long PrefsStore::FlushCount() { return S().flushes; }

}  // namespace vel
