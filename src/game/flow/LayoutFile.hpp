// LayoutFile: puts the one root of a layout file (data/ui/...) into the scene on a canvas
// of its own, under `parent`.
#pragma once

#include <string>

namespace vel {

class GameObject;

// The copy of the file's root, or null when the file is missing or broken (logged under
// `area` with `what`, e.g. "settings dialog").
vel::GameObject* LoadLayoutOnCanvas(vel::GameObject& parent, const std::string& canvasName,
                                    const std::string& file, int sortingOrder, const char* area,
                                    const char* what);

}  // namespace vel
