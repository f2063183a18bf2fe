// TypeCollider: the class of one contact between the hero and the scenery.
#pragma once

namespace vel {

enum class TypeCollider : int { top = 0, bottom = 1, right = 2, left = 3, front = 4, slower = 5 };

}  // namespace vel
