// RivalDisplay: the first target of a run and the avatar download.
#include "game/online/RivalDisplay.hpp"

#include "game/online/RunEffectViewEnemy.hpp"
#include "game/state/Modules.hpp"
#include "game/track/TerrainController.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/io/Log.hpp"
#include "platform/net/HttpClient.hpp"
#include "platform/net/Jpeg.hpp"
#include "platform/render/Texture.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Sprite.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/TextCase.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace vel {
namespace {

// Capitals for every script, not only ASCII.
std::string Upper(const std::string& s) {
    return vel::ToUpperText(s);
}

// Null when the panel, its "Avatar" child or the Image is missing, so callers test it. The lookup
// runs afresh on each call and keeps no pointer to a panel that may have gone.
vel::Image* AvatarImage() {
    vel::GameObject* panel = Modules::panelHighScoreNow;
    vel::GameObject* a = panel ? panel->FindChild("Avatar") : nullptr;
    return a ? a->GetComponent<vel::Image>() : nullptr;
}

// Found by child name like the avatar, with the same null result when a part is missing.
vel::Text* NameText() {
    vel::GameObject* panel = Modules::panelHighScoreNow;
    vel::GameObject* t = panel ? panel->FindChild("TextHighScore") : nullptr;
    return t ? t->GetComponent<vel::Text>() : nullptr;
}

}  // namespace

// Invoke finds its target by these names, so the string in CheckAvatarEnemy has to match the one
// registered here.
RivalDisplay::RivalDisplay() {
    RegisterCall("CheckAvatarEnemy", &RivalDisplay::CheckAvatarEnemy);
    RegisterCall("UpdateAvatarEnemy", &RivalDisplay::UpdateAvatarEnemy);
}

// The first instance to wake becomes the current one; a later one does not take its place.
void RivalDisplay::Awake() {
    if (!current_) current_ = this;
}

// Only the registered instance clears the pointer, so destroying another one leaves Current() as
// it was.
void RivalDisplay::OnDestroy() {
    if (current_ == this) current_ = nullptr;
}

void RivalDisplay::CheckAvatarEnemy() {
    // With maxTime 5, calls find Runtime at 0, 1, 2, 3 and 4 and wait again; the sixth finds 5,
    // and 5 + 1 > 5 ends the wait after five seconds. A rival list that is already filled ends it
    // at once.
    if (!Modules::fbHighScore.empty() || Runtime + 1 > maxTime) {
        // Back to zero so that the next run gets its full wait.
        Runtime = 0;
        UpdateAvatarEnemy();
        return;
    }
    ++Runtime;
    Invoke("CheckAvatarEnemy", 1.0f);
}

void RivalDisplay::UpdateAvatarEnemy() {
    if (Modules::startViewOnline) {
        if (vel::GameObject* panel = Modules::panelViewEnemy) {
            auto* view = panel->GetComponent<RunEffectViewEnemy>();
            // A result already on show (the race ended before the panel came up) stays.
            if (view && view->statusRun) return;
            if (Modules::panelHighScoreNow) Modules::panelHighScoreNow->SetActive(false);
            panel->SetActive(true);
            // Also clears statusRun, without which StartView would ignore this race's result.
            if (view) view->ResetView();
        }
        return;
    }
    if (!Modules::panelHighScoreNow) return;
    Modules::panelHighScoreNow->SetActive(true);
    // The player's own score is the target by default; the last line replaces it when there is a
    // rival.
    Modules::totalScoreNow = Modules::totalScore;
    vel::Image* avatar = AvatarImage();
    vel::Text* name = NameText();
    if (Modules::fbHighScore.empty()) {
        if (avatar)
            avatar->sprite = Modules::fbMyAvatar ? vel::Sprite::FromTexture(Modules::fbMyAvatar)
                                                 : Modules::iconAvatarNull;
        if (name) {
            // A language index outside the list takes the first entry: with only "HIGH SCORE" in
            // it, index 3 still shows that. An empty list gives an empty label.
            const int lang = Modules::indexLanguage;
            const std::string best =
                lang >= 0 && lang < static_cast<int>(playHighScore.size())
                    ? playHighScore[static_cast<size_t>(lang)]
                    : (playHighScore.empty() ? std::string() : playHighScore.front());
            // The own name goes with the own picture; without a picture the label stands beside
            // the placeholder.
            name->text = Modules::fbMyAvatar ? Upper(Modules::fbName) : best;
        }
        return;
    }
    // The placeholder goes in first because the download finishes later or not at all, and a
    // failed one changes nothing.
    if (avatar) avatar->sprite = Modules::iconAvatarNull;
    // The next rival sits at the back of each list. Only fbHighScore is known to be filled here,
    // so the avatar and name lists are tested on their own before back() is called.
    if (!Modules::fbAvatarEnemy.empty()) LoadImage(Modules::fbAvatarEnemy.back());
    if (name && !Modules::fbNameEnemy.empty()) name->text = Upper(Modules::fbNameEnemy.back());
    Modules::totalScoreNow = Modules::fbHighScore.back();
}

void RivalDisplay::LoadImage(const std::string& url) {
    // The text "Null" stands for no address, just as an empty string does.
    if (url.empty() || url == "Null") return;
    StartRoutine(LoadImageRoutine(url));
}

vel::Routine RivalDisplay::LoadImageRoutine(std::string url) {
    return FetchPicture(std::move(url), [](std::shared_ptr<vel::Texture> picture) {
        // Looked up when the picture arrives, not when the download starts, since the panel may
        // have changed in between.
        vel::Image* avatar = AvatarImage();
        if (!picture || !avatar) return;
        auto sprite = std::make_shared<vel::Sprite>();
        sprite->texture = picture;
        // A 200 x 100 picture shows 128 x 100 of itself: each side is cut, not scaled.
        sprite->rect = glm::vec4(0.0f, 0.0f, static_cast<float>(std::min(picture->width(), 128)),
                                 static_cast<float>(std::min(picture->height(), 128)));
        sprite->pivot = glm::vec2(0.0f);
        avatar->sprite = sprite;
    });
}

// Both parameters are taken by value because the routine suspends and the caller's string may be
// gone when it resumes. Each way out of the body calls `done` once, so a caller waiting for the
// answer hears of failures too.
vel::Routine RivalDisplay::FetchPicture(std::string url, PictureDone done) {
    vel::HttpRequest request = vel::HttpRequest::Get(url);
    while (!request.isDone()) co_await vel::WaitSeconds(0.1f);
    if (request.hasError()) {
        vel::log::Debug("Online", "avatar not loaded from {}: {}", url, request.error());
        done(nullptr);
        co_return;
    }
    const std::string& body = request.text();
    // Tested before decoding, so an oversized body never reaches the decoder.
    if (body.size() > static_cast<size_t>(maxAvatarBytes)) {
        done(nullptr);
        co_return;
    }
    vel::net::JpegImage picture;
    const auto r = vel::net::DecodeJpeg(
        {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()}, picture, 2048 * 2048);
    if (!r.ok) {
        done(nullptr);
        co_return;
    }
    const int w = picture.width, h = picture.height;
    std::vector<std::uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The decoder's rows run top first and the texture's bottom first, so rows are
            // swapped: at height 100, texture row 0 comes from picture row 99.
            std::memcpy(&rgba[(static_cast<size_t>(y) * w + x) * 4],
                        &picture.rgb[(static_cast<size_t>(h - 1 - y) * w + x) * 3], 3);
            // JPEG carries no alpha, so each pixel is made opaque.
            rgba[(static_cast<size_t>(y) * w + x) * 4 + 3] = 255;
        }
    done(vel::Texture::Create(w, h, rgba));
}

void RivalDisplay::Start() {
    // The track's score step loads each next target's picture through this download.
    TerrainController* track = TerrainController::current();
    // A download hook that is already set is kept.
    if (!track || track->fetchAvatar) return;
    RivalDisplay* self = this;
    track->fetchAvatar = [self](const std::string& url, PictureDone done) {
        // The track may outlive this component. The static pointer is compared before `self` is
        // used, so after OnDestroy the hook answers null instead of touching a destroyed object.
        if (current_ != self) {
            done(nullptr);
            return;
        }
        self->StartRoutine(self->FetchPicture(url, std::move(done)));
    };
}

}  // namespace vel
