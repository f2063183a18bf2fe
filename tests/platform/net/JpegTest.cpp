// JPEG helpers: the 60x80 live picture survives a round trip; bad input gives errors.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/net/Jpeg.hpp"

using namespace vel::net;

namespace {

// Builds a smooth test picture, sends it through EncodeJpeg and DecodeJpeg, and compares the
// pixels within a tolerance. The second test feeds both functions bad sizes, quality and data, and
// expects a result with ok unset. The picture is 60 by 80, so its values peak at 59 * 4 = 236 and
// 79 * 3 = 237 and do not wrap in a byte.
std::vector<std::uint8_t> Gradient(int w, int h, int channels) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * channels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * channels];
            p[0] = static_cast<std::uint8_t>(x * 4);
            p[1] = static_cast<std::uint8_t>(y * 3);
            p[2] = 128;
            if (channels == 4) p[3] = 255;
        }
    return px;
}

}  // namespace

TEST(Jpeg, LivePictureRoundTrip) {
    for (PixelFormat f : {PixelFormat::RGB, PixelFormat::RGBA}) {
        const int ch = f == PixelFormat::RGBA ? 4 : 3;
        auto px = Gradient(60, 80, ch);
        std::vector<std::uint8_t> jpeg;
        ASSERT_TRUE(EncodeJpeg(px, 60, 80, f, 75, jpeg).ok);
        EXPECT_LT(jpeg.size(), 8000u);
        // FF D8 is the marker that opens every JPEG stream.
        EXPECT_EQ(jpeg[0], 0xFF);
        EXPECT_EQ(jpeg[1], 0xD8);
        JpegImage img;
        auto r = DecodeJpeg(jpeg, img);
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(img.width, 60);
        ASSERT_EQ(img.height, 80);
        // The decoder gives three channels even when the source had four; alpha is not kept.
        ASSERT_EQ(img.rgb.size(), 60u * 80u * 3u);
        long err = 0;
        // The two buffers step differently: pixel 2 starts at index 6 in the decoded RGB, but at 8
        // in an RGBA source.
        for (int i = 0; i < 60 * 80; ++i)
            for (int c = 0; c < 3; ++c) err += std::abs(img.rgb[i * 3 + c] - px[i * ch + c]);
        // JPEG is lossy, so the mean difference per channel value is bounded instead of asking for
        // equal bytes.
        EXPECT_LT(static_cast<double>(err) / (60 * 80 * 3), 6.0) << "picture content kept";
    }
}

TEST(Jpeg, BadInputIsReportedNotThrown) {
    auto px = Gradient(60, 80, 3);
    std::vector<std::uint8_t> out;
    // The buffer holds 60 * 80 * 3 = 14400 bytes, while RGBA needs 19200.
    EXPECT_FALSE(EncodeJpeg(px, 60, 80, PixelFormat::RGBA, 75, out).ok) << "buffer too small";
    EXPECT_FALSE(EncodeJpeg(px, 0, 80, PixelFormat::RGB, 75, out).ok);
    EXPECT_FALSE(EncodeJpeg(px, 60, 80, PixelFormat::RGB, 0, out).ok);

    JpegImage img;
    EXPECT_FALSE(DecodeJpeg({}, img).ok);
    std::vector<std::uint8_t> junk(100, 0x42);
    auto r = DecodeJpeg(junk, img);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());

    ASSERT_TRUE(EncodeJpeg(px, 60, 80, PixelFormat::RGB, 75, out).ok);
    // The picture has 4800 pixels against a limit of 100.
    EXPECT_FALSE(DecodeJpeg(out, img, 100).ok) << "over the pixel limit";
    // Twenty bytes keep the opening marker but not the picture, so this fails later than the junk
    // above.
    std::vector<std::uint8_t> cut(out.begin(), out.begin() + 20);
    EXPECT_FALSE(DecodeJpeg(cut, img).ok);
}
