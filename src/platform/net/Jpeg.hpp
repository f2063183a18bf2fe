// JPEG encoding and decoding of small pictures (the live race picture, avatars) via TurboJPEG.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vel::net {

enum class PixelFormat { RGB, RGBA };

struct JpegImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * 3, top row first
};

struct JpegResult {
    bool ok = false;
    std::string error;
};

// Encodes `pixels` (rows top first, tightly packed) at `quality` 1..100 into `out`.
JpegResult EncodeJpeg(std::span<const std::uint8_t> pixels, int width, int height,
                      PixelFormat format, int quality, std::vector<std::uint8_t>& out);

// Decodes JPEG bytes into RGB pixels. Pictures larger than `maxPixels` are refused, so a
// hostile peer cannot make us allocate gigabytes.
JpegResult DecodeJpeg(std::span<const std::uint8_t> jpeg, JpegImage& out,
                      std::size_t maxPixels = std::size_t{4096} * 4096);

}  // namespace vel::net
