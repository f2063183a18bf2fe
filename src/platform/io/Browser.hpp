// Browser: opens web pages (privacy policy, store and share links) in the desktop's
// browser. The window build hands in the opener; the headless build only records.
#pragma once

#include <functional>
#include <string>

namespace vel {

class Browser {
  public:
    using Opener = std::function<bool(const std::string& url)>;
    static void SetOpener(Opener opener);
    // Only http and https addresses are opened; anything else is refused (logged). The
    // last address asked for is kept either way, for tests and the dump.
    static bool Open(const std::string& url);
    [[nodiscard]] static const std::string& lastUrl();
    static void Reset();
};

}  // namespace vel
