// A stand-in for the game's verifier mode, for the server's tests and benchmark: it reads a
// "replay" that spells out what the verifier should do and answers as the game would.
//   daily|endless DATE SCORE [MS]  plays it (after MS milliseconds) and reports the run
//   refuse                         refuses the replay, as for another game version
//   crash                          dies on a signal
//   garbage                        answers something that is not a verifier's answer
//   hang PIDFILE                   writes its pid to PIDFILE and never ends
//   env NAME                       refuses when the variable NAME is set, else plays
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "--verify" || std::string(argv[2]) != "-") {
        std::cout << R"({"ok":false,"error":"usage: --verify -"})" << std::endl;
        return 1;
    }
    const std::string replay((std::istreambuf_iterator<char>(std::cin)),
                             std::istreambuf_iterator<char>());
    std::istringstream words(replay);
    std::string what;
    words >> what;
    if (what == "daily" || what == "endless") {
        std::string date;
        long long score = 0;
        long long ms = 0;
        words >> date >> score >> ms;
        if (ms > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        }
        std::cout << R"({"ok":true,"score":)" << score << R"(,"mode":")" << what << R"(","date":")"
                  << date << R"(","seed":12345,"steps":10800})" << std::endl;
        return 0;
    }
    if (what == "env") {
        std::string name;
        words >> name;
        if (std::getenv(name.c_str()) != nullptr) {
            std::cout << R"({"ok":false,"error":"saw )" << name << R"("})" << std::endl;
            return 1;
        }
        std::cout << R"({"ok":true,"score":1,"mode":"daily","date":"2026-01-01","seed":1,)"
                  << R"("steps":1})" << std::endl;
        return 0;
    }
    if (what == "crash") {
        std::abort();
    }
    if (what == "garbage") {
        std::cout << "score 100, trust me" << std::endl;
        return 0;
    }
    if (what == "hang") {
        std::string pidFile;
        words >> pidFile;
        std::ofstream(pidFile) << ::getpid() << std::endl;
        for (;;) {
            ::pause();
        }
    }
    std::cout << R"({"ok":false,"error":"not a replay of this game version"})" << std::endl;
    return 1;
}
