// SharedList: a list that a scene holder and the game-wide state hold together, so an
// entry added through one is seen through the other.
#pragma once

#include <memory>
#include <vector>

namespace vel {

template <class T>
using SharedList = std::shared_ptr<std::vector<T>>;

template <class T>
[[nodiscard]] SharedList<T> MakeSharedList() {
    return std::make_shared<std::vector<T>>();
}

// A fresh list with the same entries (for copies of a holder component).
template <class T>
[[nodiscard]] SharedList<T> CopySharedList(const SharedList<T>& list) {
    return list ? std::make_shared<std::vector<T>>(*list) : MakeSharedList<T>();
}

}  // namespace vel
