// ScorePost: the score record and its post.
#include "game/online/ScorePost.hpp"

#include "game/online/WebRequest.hpp"
#include "game/state/Modules.hpp"
#include "game/state/SaveLoadData.hpp"
#include "platform/io/Device.hpp"
#include "platform/io/Log.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace vel {

std::string ScorePost::CountryCode() {
    std::string code = SaveLoadData::LoadData("CodeCountry", true);
    return code.empty() ? std::string("Null") : code;
}

std::string ScorePost::ScoreText(float score) {
    if (!std::isfinite(score)) return "0";
    // llrint follows the rounding mode; the game never changes it from to-nearest, which
    // rounds halves to even. Scores past the server's ceiling are refused there.
    return std::to_string(std::llrint(static_cast<double>(score)));
}

vel::HttpForm ScorePost::BuildForm() {
    vel::HttpForm form;
    form.Add("table", kTable)
        .Add("idUser", vel::Device::DeviceId())
        .Add("name", Modules::fbName)
        .Add("avatar", Modules::fbLinkAvatar.empty() ? std::string("Null") : Modules::fbLinkAvatar)
        .Add("score", ScoreText(Modules::totalScore))
        .Add("country", CountryCode())
        .Add("win", std::to_string(Modules::winNow))
        .Add("lose", std::to_string(Modules::loseNow))
        .Add("fail", std::to_string(Modules::failNow));
    return form;
}

vel::Routine ScorePost::Run(bool* statusPost) {
    assert(statusPost && "ScorePost::Run needs the caller's statusPost flag");
    // After a relaxed run nothing goes to the boards until the next ordinary run starts;
    // as without a device id, the caller goes on as if the post had been taken.
    if (vel::Device::DeviceId() == "Null" || Modules::runRelaxed) {
        *statusPost = true;
        co_return;
    }
    // Races that end while the post is on its way must not be wiped by its "Done": only
    // the counts that travelled with this post are taken off.
    const int sentWin = Modules::winNow;
    const int sentLose = Modules::loseNow;
    const int sentFail = Modules::failNow;
    WebReply reply;
    co_await WebRequest::Post(Modules::linkPost, BuildForm(), Modules::requestTime,
                              Modules::maxTime, &reply);
    if (reply.text == "Done") {
        *statusPost = true;
        Modules::winNow = std::max(0, Modules::winNow - sentWin);
        Modules::loseNow = std::max(0, Modules::loseNow - sentLose);
        Modules::failNow = std::max(0, Modules::failNow - sentFail);
    } else {
        *statusPost = false;
        vel::log::Info("Online", "score post not taken: {}",
                       reply.text.empty() ? std::string("no reply") : reply.text.substr(0, 80));
    }
}

}  // namespace vel
