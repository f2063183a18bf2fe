// ShareHandOff: the share caption goes to the desktop — caption, description and the
// store link onto the clipboard, the web share address into the browser — and a
// completed hand-off gives the share reward character once.
#pragma once

#include <string>

namespace vel {

void ShareHandOff(const std::string& caption, const std::string& description);

}  // namespace vel
