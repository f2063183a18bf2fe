// Desktop hand-offs through SDL.
#include "platform/notify/Desktop.hpp"

#include "platform/io/Log.hpp"

#include <SDL.h>

namespace vel::desktop {

namespace {
// Each request is stored in g_clipboard or g_url before SDL is tried, so the last one can be read
// back even after a failure. Headless mode stops there and never calls SDL.
bool g_headless = false;
std::string g_clipboard, g_url;
}  // namespace

void SetHeadless(bool headless) {
    g_headless = headless;
}

bool SetClipboardText(const std::string& text) {
    g_clipboard = text;
    if (g_headless) return true;
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        log::Warn("Desktop", "clipboard refused the text: {}", SDL_GetError());
        return false;
    }
    return true;
}

const std::string& LastClipboardText() {
    return g_clipboard;
}

bool OpenUrl(const std::string& url) {
    g_url = url;
    // Unlike the headless clipboard, which reports success, this returns false because nothing was
    // opened.
    if (g_headless) {
        log::Info("Desktop", "no browser in the headless build: {}", url);
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        log::Warn("Desktop", "no browser opened {}: {}", url, SDL_GetError());
        return false;
    }
    return true;
}

// The reference follows later OpenUrl calls; copy the string to keep a value.
const std::string& LastUrl() {
    return g_url;
}

}  // namespace vel::desktop
