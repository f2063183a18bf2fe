// RaceClients: polling the race clients from the frame loop.
#include "platform/net/RaceClients.hpp"

#include "platform/net/RaceClient.hpp"

#include <algorithm>

namespace vel::net {

RaceClients& RaceClients::System() {
    static RaceClients system;
    return system;
}

void RaceClients::Add(RaceClient* client) {
    if (client && !Has(client)) clients_.push_back(client);
}

void RaceClients::Remove(RaceClient* client) {
    clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
}

bool RaceClients::Has(const RaceClient* client) const {
    return std::find(clients_.begin(), clients_.end(), client) != clients_.end();
}

void RaceClients::BeginFrame() {
    // A callback may add or remove clients (its owner starting, or going with its object).
    const std::vector<RaceClient*> polled = clients_;
    for (RaceClient* client : polled) {
        if (Has(client)) client->Poll();
    }
}

}  // namespace vel::net
