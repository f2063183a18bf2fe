// WebRequest: start, poll, wait, read.
#include "game/online/WebRequest.hpp"

#include <cassert>

namespace vel {

vel::Routine WebRequest::Post(std::string url, vel::HttpForm form, float requestTime, float maxTime,
                              WebReply* reply) {
    assert(reply && "WebRequest::Post needs somewhere to put the reply");
    vel::HttpRequest request = vel::HttpRequest::PostForm(url, form);
    float elapsed = 0.0f;
    while (!request.isDone() && elapsed < maxTime) {
        co_await vel::WaitSeconds(requestTime);
        elapsed += requestTime;
    }
    // The request's own time-out ends this wait if the server never answers.
    co_await vel::WaitRequest(request);
    reply->text = request.text();
    reply->failed = request.hasError();
}

}  // namespace vel
