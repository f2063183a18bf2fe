// ShareHandOff: clipboard, browser, reward.
#include "game/services/ShareHandOff.hpp"

#include "game/state/Modules.hpp"
#include "platform/io/Log.hpp"
#include "platform/io/Settings.hpp"
#include "platform/net/HttpClient.hpp"
#include "platform/notify/Desktop.hpp"

namespace vel {

// Hands a share to the desktop and gives the one-time character reward. The clipboard gets
// caption, description and store link, while the browser gets a share page with the link and
// caption. One of the two succeeding is enough.
void ShareHandOff(const std::string& caption, const std::string& description) {
    const auto& s = vel::Settings::Get();
    const std::string text = caption + "\n" + description + "\n" + s.linkStoreGame;
    const bool copied = vel::desktop::SetClipboardText(text);
    // The web share page takes the store link and the caption as its query.
    std::string url = s.linkShortFB;
    // Continues a query the link already has: "page?a=1" gets "&", a plain "page" gets "?".
    url += url.find('?') == std::string::npos ? "?" : "&";
    url += "u=" + vel::UrlEncode(s.linkStoreGame) + "&quote=" + vel::UrlEncode(caption);
    const bool opened = vel::desktop::OpenUrl(url);
    if (!copied && !opened) {
        vel::log::Warn("Share", "nothing handed off: no clipboard and no browser");
        return;
    }
    vel::log::Info("Share", "handed off{}{}", copied ? " to the clipboard" : "",
                   opened ? " and to the browser" : "");
    // Tested only after the hand-off, so sharing again still works but adds no second entry to the
    // list.
    if (Modules::CheckReceivedFB()) return;  // the reward is given once
    Modules::listHeroUnlock.push_back(Modules::codeHeroReward);
    Modules::SaveListHeroUnlock();
    vel::log::Info("Share", "character {} unlocked for sharing", Modules::codeHeroReward);
}

}  // namespace vel
