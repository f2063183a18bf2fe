// Runs the headless game binary with a script and collects its dump lines.
#pragma once

#include "platform/io/Json.hpp"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vel::test {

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
// The same with the window build (no --headless; tests set SDL's offscreen driver).
GameRun RunWindowGame(const std::vector<std::string>& args, const std::string& script,
                      const std::filesystem::path& prefsDir);

// The preference store as the game left it.
vel::Json ReadPrefs(const std::filesystem::path& prefsDir);
// Stores values as the game does (enciphered with their check copy under the device id
// kept in the folder), so a run can start past the guided first run or with keys in hand.
void SeedPrefs(const TempDir& dir, const std::map<std::string, std::string>& values);
void WritePrefs(const std::filesystem::path& prefsDir, const vel::Json& prefs);

}  // namespace vel::test
