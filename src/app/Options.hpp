// The command line of the game, shared by the window and the headless build.
#pragma once

#include <optional>
#include <string>

namespace vel {

struct Options {
    bool headless = false;
    std::string script;
    std::string dump;
    std::optional<unsigned long long> seed;
    std::string prefsDir;
    std::string clock;
    std::string lang;
    int fps = 60;
    std::optional<double> seconds;
    bool autoplay = false;
    std::string autoplaySeek;  // the bot also goes for these pickups (implies autoplay)
    bool realtime = false;     // headless frames follow the wall clock (races between processes)
    std::string server;
    std::string race;
    std::string screenshot;
    int screenshotFrames = 5;
    std::string scene;     // start in this scene instead of the loading scene
    std::string settings;  // a settings file read over data/settings.toml
    std::string logLevel = "info";
    std::string ads;          // which ad networks fill: fill, nofill, primary, second, fallback
    std::string record;       // write the run the process plays to this file
    std::string replay;       // play this replay back
    std::string verify;       // re-simulate this replay (- for stdin) and print the verdict
    bool frameStats = false;  // print frame-time figures at exit
};

// Parses argv. Returns an exit code when the program should stop now (help shown:
// 0; bad arguments: 2), nothing to go on.
std::optional<int> ParseOptions(int argc, char** argv, Options& out);

}  // namespace vel
