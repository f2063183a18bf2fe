// WebRequest: the polled form post every leaderboard request of the game goes through.
#pragma once

#include "platform/core/Routine.hpp"
#include "platform/net/HttpClient.hpp"

#include <string>

namespace vel {

struct WebReply {
    // The reply body; partial or empty when the request failed (nobody looks at why).
    std::string text;
    bool failed = false;
};

class WebRequest {
  public:
    WebRequest() = delete;

    // Posts `form` to `url`, checks every `requestTime` seconds until the request has
    // finished or `maxTime` seconds of checks have passed, then waits for it to finish
    // however long it takes, and leaves the reply in `*reply`. Run it as a child routine:
    //     WebReply reply;
    //     co_await WebRequest::Post(url, form, requestTime, maxTime, &reply);
    [[nodiscard]] static vel::Routine Post(std::string url, vel::HttpForm form, float requestTime,
                                           float maxTime, WebReply* reply);
};

}  // namespace vel
