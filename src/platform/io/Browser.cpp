// Browser: the opener and the address check.
#include "platform/io/Browser.hpp"

#include "platform/io/Log.hpp"

namespace vel {
namespace {
// Passes a requested address through a prefix and character check to the callback held in gOpener,
// and returns true only when that callback does.
Browser::Opener gOpener;
std::string gLast;
}  // namespace

void Browser::SetOpener(Opener opener) {
    gOpener = std::move(opener);
}

bool Browser::Open(const std::string& url) {
    gLast = url;
    // rfind from position 0 can match only at the start, so this is a case-sensitive prefix test.
    const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!web || url.find_first_of(" \t\r\n\"'`") != std::string::npos) {
        log::Warn("Browser", "not a web address, not opened: {}", url);
        return false;
    }
    if (!gOpener) {
        log::Info("Browser", "no browser in this build; would open {}", url);
        return false;
    }
    const bool ok = gOpener(url);
    if (!ok) log::Warn("Browser", "the browser did not open {}", url);
    return ok;
}

const std::string& Browser::lastUrl() {
    return gLast;
}

void Browser::Reset() {
    // The opener stays installed.
    gLast.clear();
}

}  // namespace vel
