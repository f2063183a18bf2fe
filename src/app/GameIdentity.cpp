// The game's version and the hash of its data folder.
#include "app/GameIdentity.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#ifndef VELMORA_GAME_VERSION
#define VELMORA_GAME_VERSION "dev"
#endif

namespace vel {
namespace {

// The running hash is passed in by reference and carried from call to call, so a file mixed in
// several pieces gives the same result as one mixed in one go. The cast to unsigned char matters
// where char is signed: without it a byte of 0x80 or above would be sign-extended and flip the
// upper bits of h.
void Mix(uint64_t& h, const char* data, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= 0x100000001b3ull;
    }
}

}  // namespace

std::string GameVersion() {
    return VELMORA_GAME_VERSION;
}

std::string ContentHash(const std::filesystem::path& dataDir) {
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dataDir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::string rel = std::filesystem::relative(it->path(), dataDir).generic_string();
        if (rel.rfind("server/", 0) == 0) continue;  // the leaderboard server's, not the game's
        files.push_back(std::move(rel));
    }
    // Directory iteration has no specified order, so without the sort the same folder could hash
    // differently on two machines.
    std::sort(files.begin(), files.end());
    uint64_t h = 0xcbf29ce484222325ull;
    std::vector<char> buf(1 << 16);
    for (const std::string& rel : files) {
        // The extra byte is the string's terminating zero, which marks where the path ends and the
        // file's bytes begin.
        Mix(h, rel.c_str(), rel.size() + 1);
        std::ifstream in(dataDir / rel, std::ios::binary);
        while (in) {
            in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
            // The last read of a file is usually short; gcount keeps bytes left in the buffer by
            // an earlier read out of the hash.
            Mix(h, buf.data(), static_cast<size_t>(in.gcount()));
        }
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

}  // namespace vel
