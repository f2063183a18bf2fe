// Live lists of enabled render components, kept by OnEnable / OnDisable.
#pragma once

#include <cstddef>
#include <vector>

namespace vel::detail {

// A member's place in its registry; copies of a component start outside every list.
struct RegistrySlot {
    long value = -1;
    RegistrySlot() = default;
    RegistrySlot(const RegistrySlot&) {}
    RegistrySlot& operator=(const RegistrySlot&) { return *this; }
};

// Each member keeps its own slot so removal is O(1) (swap with the last one).
template <class T>
class Registry {
public:
    void Add(T* item) {
        if (item->registrySlot_.value >= 0) return;
        item->registrySlot_.value = static_cast<long>(items_.size());
        items_.push_back(item);
    }
    void Remove(T* item) {
        long slot = item->registrySlot_.value;
        if (slot < 0) return;
        T* last = items_.back();
        items_[static_cast<size_t>(slot)] = last;
        last->registrySlot_.value = slot;
        items_.pop_back();
        item->registrySlot_.value = -1;
    }
    [[nodiscard]] const std::vector<T*>& items() const { return items_; }

private:
    std::vector<T*> items_;
};

}  // namespace vel::detail
