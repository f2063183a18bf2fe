// libFuzzer target: JPEG decoding of a picture received from a race rival (avatar or
// live screen), under the size limits the game decodes with.
#include "platform/net/Jpeg.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vel::net;
    JpegImage picture;
    // The avatar limit; the live picture's is set by its own receiver.
    constexpr std::size_t kMaxPixels = 512 * 512;
    const JpegResult r = DecodeJpeg({data, size}, picture, kMaxPixels);
    if (r.ok) {
        const std::size_t pixels =
            static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
        if (picture.width <= 0 || picture.height <= 0 || pixels > kMaxPixels) std::abort();
        if (picture.rgb.size() != pixels * 3) std::abort();
        unsigned sum = 0;
        for (std::uint8_t b : picture.rgb) sum += b;  // every byte is written
        volatile unsigned keep = sum;
        (void)keep;
    }
    return 0;
}
