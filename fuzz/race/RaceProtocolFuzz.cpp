// libFuzzer target: the race message decoder on arbitrary bytes; what decodes re-encodes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/net/RaceProtocol.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vel::race::Decoded d = vel::race::Decode({data, size});
    if (d.message) {
        // Anything accepted must fit the bounds and survive a round trip unchanged.
        if (!vel::race::FitsWire(*d.message)) std::abort();
        vel::race::Bytes again = vel::race::Encode(*d.message);
        if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
    }
    return 0;
}
