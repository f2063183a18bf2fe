// Handler lists for UI controls (button clicks, value changes).
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace vel {

template <class... Args>
class UiEvent {
  public:
    using Handler = std::function<void(Args...)>;
    void AddListener(Handler h) { handlers_.push_back(std::move(h)); }
    void RemoveAllListeners() { handlers_.clear(); }
    [[nodiscard]] size_t listenerCount() const { return handlers_.size(); }
    // Handlers may add or remove handlers; the ones present when invoked all run.
    void Invoke(Args... args) const {
        const auto copy = handlers_;
        for (auto& h : copy) h(args...);
    }

  private:
    std::vector<Handler> handlers_;
};

}  // namespace vel
