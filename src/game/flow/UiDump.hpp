// UiDump: what the player sees of the play screen and the pages around a run, for the
// headless dump ("ui"): panel rectangles on the canvas, their icons and texts, and the
// dialogs a scenario checks.
#pragma once

#include "platform/io/JsonFwd.hpp"

namespace vel {

[[nodiscard]] vel::Json DumpUi();

}  // namespace vel
