// Components that clips may drive through named float properties ("alpha", "scale", ...).
#pragma once

#include <string_view>

namespace vel {

// A component that also derives from this receives the Float channels of clips that
// target its object. Returns false for a property it does not have.
class AnimatedFloatTarget {
public:
    virtual ~AnimatedFloatTarget() = default;
    virtual bool SetAnimatedFloat(std::string_view property, float value) = 0;
};

}  // namespace vel
