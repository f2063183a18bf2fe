// SendViewEnemyNew: the live race picture, 60 x 80 JPEG frames of the own screen sent to
// the opponent (at most ten a second, none while the link is slow) and shown on arrival.
#pragma once

#include "game/state/AssetTypes.hpp"
#include "platform/core/Component.hpp"
#include "platform/render/RenderTexture.hpp"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace vel {

class Image;

class SendViewEnemyNew : public vel::Behaviour<SendViewEnemyNew> {
  public:
    SendViewEnemyNew();

    vel::RenderTexturePtr myRender;  // what the race camera draws into
    vel::Image* myImage = nullptr;   // where a received picture is shown
    int widthImage = 60;
    int heighImage = 80;
    bool isWriting = true;                // this copy sends; else it receives
    int maxPing = 500;                    // ms; above it no frame is made
    int quality = 70;                     // JPEG quality of a frame
    std::vector<std::uint8_t> sendImage;  // the last read picture, RGB rows top first
    TexturePtr receiveImage;
    std::vector<std::uint8_t> byteImage;  // the last encoded frame
    bool statusSend = false;              // a new frame waits to be sent
    glm::vec4 rectImage{0.0f};

    // The race service's round trip in ms (-1 when unknown); set by the race controller.
    std::function<int()> getPing;
    // Frames made and frames shown, for the dump and the tests.
    int framesMade = 0;
    int framesShown = 0;

    // Makes the picture buffers; a sending copy starts making a frame every 0.1 s.
    void CallStart();
    // Reads and encodes one frame, while a race runs and the link is fast enough.
    void UpdateSendImage();
    // Sending side of the stream: hands over the waiting frame, once. False: nothing new.
    bool WriteStream(std::vector<std::uint8_t>& frame);
    // Receiving side: decodes one frame and shows it. A frame of another size is refused.
    bool ReadStream(std::span<const std::uint8_t> frame);

    void OnDisable() override;
};

}  // namespace vel
