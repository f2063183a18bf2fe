// RaceClients: the race clients the frame loop polls. Add it to the loop once at start-up,
// beside the web client:
//     vel::Engine::Get().AddSystem(&vel::net::RaceClients::System(), vel::FramePhase::network);
// and add a client while its owner is in play; its callbacks then fire from BeginFrame.
#pragma once

#include "platform/core/Engine.hpp"

#include <vector>

namespace vel::net {

class RaceClient;

class RaceClients final : public EngineSystem {
  public:
    [[nodiscard]] static RaceClients& System();

    // A client is polled once a frame, in the order added, until it is removed. Adding a
    // client twice polls it once; removing one that is not there does nothing.
    void Add(RaceClient* client);
    void Remove(RaceClient* client);
    [[nodiscard]] bool Has(const RaceClient* client) const;

    // Polls every client; one added from a callback waits for the next frame, one removed
    // from a callback is not polled again.
    void BeginFrame() override;

    RaceClients(const RaceClients&) = delete;
    RaceClients& operator=(const RaceClients&) = delete;

  private:
    RaceClients() = default;
    std::vector<RaceClient*> clients_;
};

}  // namespace vel::net
