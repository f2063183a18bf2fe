// libFuzzer target: the game's TOML settings file, which an operator or a player edits
// by hand.
#include "platform/io/Log.hpp"
#include "platform/io/Settings.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vel::log::SetLevel(vel::log::Level::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vel::Settings::Reset();
    vel::Settings& s = vel::Settings::Get();
    (void)s.LoadText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.toml");
    return 0;
}
