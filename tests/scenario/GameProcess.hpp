// Runs the headless game binary with a script and collects its dump lines.
#pragma once

#include "platform/io/Json.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace vd::test {

struct GameRun {
    int exitCode = -1;
    std::vector<vel::Json> dumps;  // every dump line, in order
    std::string stdoutText, stderrText;
    [[nodiscard]] const vel::Json& last() const { return dumps.back(); }
};

// A fresh temporary folder, removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Runs `velmora --headless` with `args`, the script text (if any) and the prefs folder.
GameRun RunGame(const std::vector<std::string>& args, const std::string& script,
                const std::filesystem::path& prefsDir);

// The preference store as the game left it.
vel::Json ReadPrefs(const std::filesystem::path& prefsDir);
void WritePrefs(const std::filesystem::path& prefsDir, const vel::Json& prefs);

}  // namespace vd::test
