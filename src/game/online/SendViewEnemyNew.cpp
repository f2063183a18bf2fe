// SendViewEnemyNew: frame making on a timer, JPEG in and out, the shown picture.
#include "game/online/SendViewEnemyNew.hpp"

#include "game/state/Modules.hpp"
#include "platform/io/Log.hpp"
#include "platform/net/Jpeg.hpp"
#include "platform/render/Texture.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Sprite.hpp"

#include <cstring>

namespace vel {

// Makes, sends and shows the small live race picture, with isWriting choosing the role CallStart
// prepares. A sender's timer runs UpdateSendImage, which leaves an encoded frame in byteImage and
// raises statusSend; WriteStream hands that frame over and lowers the flag. ReadStream turns
// received bytes into receiveImage and shows it in myImage. CallStart has to come first, since
// rectImage is empty until then, and both ends need the same picture size.
SendViewEnemyNew::SendViewEnemyNew() {
    RegisterCall("CallStart", &SendViewEnemyNew::CallStart);
    RegisterCall("UpdateSendImage", &SendViewEnemyNew::UpdateSendImage);
}

void SendViewEnemyNew::CallStart() {
    statusSend = false;
    rectImage =
        glm::vec4(0.0f, 0.0f, static_cast<float>(widthImage), static_cast<float>(heighImage));
    // Without this a second CallStart would leave two timers running.
    CancelInvoke("UpdateSendImage");
    if (isWriting) {
        sendImage.assign(static_cast<size_t>(widthImage) * static_cast<size_t>(heighImage) * 3, 0);
        InvokeRepeating("UpdateSendImage", 0.1f, 0.1f);
    } else {
        receiveImage = vel::Texture::Create(widthImage, heighImage);
    }
}

void SendViewEnemyNew::UpdateSendImage() {
    if (!Modules::startViewOnline || !myRender) return;
    const int ping = getPing ? getPing() : -1;
    // An unknown round trip is treated like a slow one: no connection, no frame.
    if (ping < 0 || ping > maxPing) return;
    if (myRender->width() != widthImage || myRender->height() != heighImage) {
        vel::log::Warn("Race", "live picture texture is {}x{}, expected {}x{}", myRender->width(),
                       myRender->height(), widthImage, heighImage);
        return;
    }
    // Rows come top first, the order the encoder takes, so this side needs no flip.
    sendImage = myRender->ReadPixelsRGB(true);
    const auto r = vel::net::EncodeJpeg(sendImage, widthImage, heighImage,
                                        vel::net::PixelFormat::RGB, quality, byteImage);
    if (!r.ok) {
        vel::log::Warn("Race", "live picture not encoded: {}", r.error);
        return;
    }
    // Raised only after a successful encode. There is no queue: a frame not yet collected is
    // replaced by the next one, so the opponent gets the newest picture.
    statusSend = true;
    ++framesMade;
}

bool SendViewEnemyNew::WriteStream(std::vector<std::uint8_t>& frame) {
    if (!statusSend) return false;
    // Lowered on hand-over so that the same frame is not sent twice.
    statusSend = false;
    frame = byteImage;
    return true;
}

bool SendViewEnemyNew::ReadStream(std::span<const std::uint8_t> frame) {
    if (!Modules::startViewOnline || !myImage) return false;
    vel::net::JpegImage picture;
    const size_t pixels = static_cast<size_t>(widthImage) * static_cast<size_t>(heighImage);
    const auto r = vel::net::DecodeJpeg(frame, picture, pixels);
    // The copy below runs over widthImage and heighImage, so a smaller picture would be read past
    // its end.
    if (!r.ok || picture.width != widthImage || picture.height != heighImage) {
        vel::log::Debug("Race", "live picture frame refused: {}",
                        r.ok ? std::string("wrong size") : r.error);
        return false;
    }
    // CallStart makes this texture only for a receiving copy.
    if (!receiveImage) receiveImage = vel::Texture::Create(widthImage, heighImage);
    // Textures hold rows bottom first, RGBA.
    std::vector<std::uint8_t> rgba(pixels * 4);
    // Flips the rows: with 80 of them, texture row 0 is read from picture row 79.
    for (int y = 0; y < heighImage; ++y) {
        const std::uint8_t* src = &picture.rgb[static_cast<size_t>(heighImage - 1 - y) *
                                               static_cast<size_t>(widthImage) * 3];
        std::uint8_t* dst = &rgba[static_cast<size_t>(y) * static_cast<size_t>(widthImage) * 4];
        for (int x = 0; x < widthImage; ++x) {
            std::memcpy(dst + x * 4, src + x * 3, 3);
            dst[x * 4 + 3] = 255;
        }
    }
    receiveImage->Update(0, 0, widthImage, heighImage, rgba.data());
    // Updating the texture is enough while the image already shows it. A new sprite is made only
    // for the first frame or after the sprite was cleared or replaced.
    if (!myImage->sprite || myImage->sprite->texture != receiveImage) {
        auto sprite = std::make_shared<vel::Sprite>();
        sprite->texture = receiveImage;
        sprite->rect = rectImage;
        sprite->pivot = glm::vec2(0.5f);
        myImage->sprite = sprite;
    }
    ++framesShown;
    return true;
}

void SendViewEnemyNew::OnDisable() {
    // Nothing here restarts the timer when the component is enabled again; that takes another
    // CallStart.
    CancelInvoke();
}

}  // namespace vel
