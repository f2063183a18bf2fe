// libFuzzer target: the remote configuration node (ADS.json) as the ad coordinator
// reads it: any reply, JSON or not, with its five ad ids in any shape.
#include "game/online/NewBehaviourScript.hpp"
#include "platform/io/Json.hpp"
#include "platform/io/Log.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vel::log::SetLevel(vel::log::Level::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // As the read routine does: a reply that is not JSON stops there.
    const vel::Json node = vel::Json::parse(text, nullptr, false);
    if (node.is_discarded()) return 0;
    vel::NewBehaviourScript ads;
    int loads = 0;
    ads.adLoads.initFallback = [&] { ++loads; };
    ads.adLoads.requestPrimaryVideo = [&] { ++loads; };
    const bool complete = ads.HandleRetrievedData(node);
    // The ad loads start once, and only when all five ids arrived.
    if (loads != (complete ? 2 : 0)) std::abort();
    if (complete && ads.HandleRetrievedData(node) && loads != 2) std::abort();
    return 0;
}
