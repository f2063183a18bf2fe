// libFuzzer target: the reverse-geocoding XML reply. Whatever it holds, the country that
// comes out is a code the leaderboard takes.
#include "game/online/GetCountryPlayer.hpp"
#include "platform/io/Log.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vel::log::SetLevel(vel::log::Level::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string xml(reinterpret_cast<const char*>(data), size);
    if (const auto code = vel::GetCountryPlayer::CountryFromGeocodeReply(xml)) {
        if (code->size() != 2) std::abort();
        for (char c : *code)
            if (c < 'A' || c > 'Z') std::abort();
    }
    return 0;
}
