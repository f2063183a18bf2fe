// Entry of the game binary, window or --headless.
#include "app/App.hpp"
#include "app/Options.hpp"

int main(int argc, char** argv) {
    vel::Options options;
    if (auto code = vel::ParseOptions(argc, argv, options)) return *code;
    return vel::RunApp(options);
}
