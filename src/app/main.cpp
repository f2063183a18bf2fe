// Entry of the game binary, window or --headless.
#include "app/App.hpp"
#include "app/Options.hpp"

int main(int argc, char** argv) {
    vd::Options options;
    if (auto code = vd::ParseOptions(argc, argv, options)) return *code;
    return vd::RunApp(options);
}
