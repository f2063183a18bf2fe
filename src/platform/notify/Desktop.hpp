// Desktop hand-offs: the clipboard and the browser. The headless build has no desktop:
// its clipboard is kept in the process (so a run can be checked) and no browser opens.
#pragma once

#include <string>

namespace vel::desktop {

// The headless build calls this once at start.
void SetHeadless(bool headless);

// Puts `text` on the clipboard; false when the desktop refused it.
bool SetClipboardText(const std::string& text);
// What the game put on the clipboard last (empty before the first copy).
[[nodiscard]] const std::string& LastClipboardText();
// Opens `url` in the user's browser; false when none could be started.
bool OpenUrl(const std::string& url);
// The address opened last, or asked for in the headless build (empty before the first).
[[nodiscard]] const std::string& LastUrl();

}  // namespace vel::desktop
