// The one scene-wide set of render settings.
#include "platform/render/RenderSettings.hpp"

namespace vel {

RenderSettings& RenderSettings::Get() {
    static RenderSettings s;
    return s;
}

void RenderSettings::Reset() { Get() = RenderSettings{}; }

}  // namespace vel
