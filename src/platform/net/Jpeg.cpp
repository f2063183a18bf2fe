// TurboJPEG behind the two JPEG helpers; every failure comes back as a result.
#include "platform/net/Jpeg.hpp"

#include <turbojpeg.h>

#include <memory>

namespace vel::net {

namespace {

// Turns raw pixels into JPEG bytes and back, with one TurboJPEG handle per call, so the calls
// share no state. The handle closes itself on every return path. Library failures go through one
// helper that adds TurboJPEG's own text to the message. The caller's output is written only once
// the library call has succeeded or, when decoding, ended with a mere warning.
struct HandleCloser {
    void operator()(void* h) const {
        if (h) tjDestroy(static_cast<tjhandle>(h));
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// The text is read from the handle, so the handle must still be open here; callers pass one that
// their own scope closes later.
JpegResult Failure(std::string what, tjhandle h) {
    if (h) what += std::string(": ") + tjGetErrorStr2(h);
    return {false, std::move(what)};
}

}  // namespace

JpegResult EncodeJpeg(std::span<const std::uint8_t> pixels, int width, int height,
                      PixelFormat format, int quality, std::vector<std::uint8_t>& out) {
    // The side limit also bounds the byte count below: at most 16384 x 16384 x 4 = 1073741824,
    // which fits even a 32-bit size_t.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return {false, "picture size out of range"};
    if (quality < 1 || quality > 100) return {false, "quality must be 1..100"};
    const int channels = format == PixelFormat::RGBA ? 4 : 3;
    const std::size_t need =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * channels;
    if (pixels.size() < need) return {false, "pixel buffer smaller than width x height"};
    Handle h(tjInitCompress());
    if (!h) return {false, "cannot start the JPEG encoder"};
    // A null buffer makes TurboJPEG allocate the output itself, so it has to go back through
    // tjFree, after a failed call too.
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    int rc = tjCompress2(static_cast<tjhandle>(h.get()), pixels.data(), width, 0, height,
                         format == PixelFormat::RGBA ? TJPF_RGBA : TJPF_RGB, &buf, &size,
                         TJSAMP_420, quality, TJFLAG_FASTDCT);
    if (rc != 0) {
        JpegResult r = Failure("JPEG encoding failed", static_cast<tjhandle>(h.get()));
        tjFree(buf);
        return r;
    }
    out.assign(buf, buf + size);
    tjFree(buf);
    return {true, {}};
}

JpegResult DecodeJpeg(std::span<const std::uint8_t> jpeg, JpegImage& out, std::size_t maxPixels) {
    if (jpeg.empty()) return {false, "no JPEG data"};
    Handle h(tjInitDecompress());
    if (!h) return {false, "cannot start the JPEG decoder"};
    auto* th = static_cast<tjhandle>(h.get());
    int width = 0, height = 0, subsamp = 0, colorspace = 0;
    if (tjDecompressHeader3(th, jpeg.data(), static_cast<unsigned long>(jpeg.size()), &width,
                            &height, &subsamp, &colorspace) != 0)
        return Failure("not a readable JPEG", th);
    // Checked from the header alone, before pixel memory is reserved. The default limit of
    // 16777216 pixels means at most 50331648 bytes of RGB.
    if (width <= 0 || height <= 0 ||
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > maxPixels)
        return {false, "JPEG picture too large"};
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    if (tjDecompress2(th, jpeg.data(), static_cast<unsigned long>(jpeg.size()), rgb.data(), width,
                      0, height, TJPF_RGB, TJFLAG_FASTDCT) != 0) {
        // A warning (for example a truncated tail) still yields a usable picture.
        if (tjGetErrorCode(th) != TJERR_WARNING) return Failure("JPEG decoding failed", th);
    }
    out.width = width;
    out.height = height;
    out.rgb = std::move(rgb);
    return {true, {}};
}

}  // namespace vel::net
