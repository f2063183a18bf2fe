// Focus moves, presses and the focus ring.
#include "platform/ui/FocusNavigator.hpp"

#include "platform/ui/Canvas.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/input/Input.hpp"
#include "platform/ui/Selectable.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/Ui.hpp"
#include "platform/ui/detail/UiTree.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vel {
namespace {

bool IsAncestorOrSelf(const GameObject* maybeParent, const GameObject* o) {
    for (; o; o = o->parent()) {
        if (o == maybeParent) return true;
    }
    return false;
}

// Rows of this height (pixels) count as one line of the reading order.
constexpr float kRowPixels = 16.0f;

// How far the focus would go to reach `to` moving `move` from `from`; negative when
// `to` does not lie that way. Controls in line with the focused one (their spans overlap
// across the move) come first, as a column of buttons or a row of tabs reads; among the
// rest, sideways distance counts double, so the control ahead wins over one off to the
// side.
float Distance(const FocusNavigator::Candidate& from, const FocusNavigator::Candidate& to,
               NavMove move) {
    const glm::vec2 d = to.centre() - from.centre();
    float ahead = 0.0f, side = 0.0f;
    bool inLine = false;
    const bool vertical = move == NavMove::Up || move == NavMove::Down;
    switch (move) {
        case NavMove::Up: ahead = d.y; side = d.x; break;
        case NavMove::Down: ahead = -d.y; side = d.x; break;
        case NavMove::Right: ahead = d.x; side = d.y; break;
        case NavMove::Left: ahead = -d.x; side = d.y; break;
        default: return -1.0f;
    }
    if (ahead <= 1.0f) return -1.0f;
    const int axis = vertical ? 0 : 1;
    inLine = to.min[axis] < from.max[axis] && from.min[axis] < to.max[axis];
    // Far beyond any screen: whatever is in line beats whatever is not.
    constexpr float kOutOfLine = 100000.0f;
    return inLine ? ahead + std::fabs(side) : kOutOfLine + ahead + 2.0f * std::fabs(side);
}

// Whether the top-most thing a press in the middle of the screen would reach lies on
// `canvas` (a dialog's box or backdrop does; a lone side button does not).
bool OwnsScreenMiddle(
    const Canvas* canvas,
    const std::vector<std::pair<const Canvas*, std::pair<glm::vec2, glm::vec2>>>& rects) {
    for (const auto& [c, rect] : rects) {
        if (c != canvas) continue;
        GameObject* hit = Ui::Raycast((rect.first + rect.second) * 0.5f);
        return hit && IsAncestorOrSelf(&canvas->gameObject(), hit);
    }
    return true;
}

}  // namespace

std::vector<FocusNavigator::Candidate> FocusNavigator::Candidates() {
    std::vector<Candidate> out;
    // Each canvas's own rect on screen, to find what covers the middle of the screen.
    std::vector<std::pair<const Canvas*, std::pair<glm::vec2, glm::vec2>>> canvasRects;
    detail::WalkUi([&](const detail::UiNode& n) {
        if (n.canvas && n.object == &n.canvas->gameObject())
            canvasRects.push_back({n.canvas, {n.fit.CanvasToScreen(n.placement.canvasMin()),
                                              n.fit.CanvasToScreen(n.placement.canvasMax())}});
        if (!n.raycasts) return;
        for (Selectable* s : n.object->GetComponents<Selectable>()) {
            if (!s->isActiveAndEnabled() || !s->IsInteractable()) continue;
            Candidate c;
            c.control = s;
            c.canvas = n.canvas;
            c.min = n.fit.CanvasToScreen(n.placement.canvasMin());
            c.max = n.fit.CanvasToScreen(n.placement.canvasMax());
            if (c.max.x - c.min.x < 1.0f || c.max.y - c.min.y < 1.0f) continue;
            out.push_back(c);
            break;
        }
    });
    // Only what a press would reach: controls under another page's backdrop drop out.
    out.erase(std::remove_if(out.begin(), out.end(),
                             [](const Candidate& c) {
                                 GameObject* hit = Ui::Raycast(c.centre());
                                 return !hit || !IsAncestorOrSelf(&c.control->gameObject(), hit);
                             }),
              out.end());
    // Canvases are walked from the bottom up: what the top-most canvas with a control
    // offers (a dialog over the run's buttons) is what the focus walks, when that canvas
    // holds the middle of the screen. A canvas that only adds a button at the side of
    // the page under it (the daily run's entry beside the menu) is walked with that page.
    if (!out.empty() && OwnsScreenMiddle(out.back().canvas, canvasRects)) {
        const Canvas* top = out.back().canvas;
        out.erase(std::remove_if(out.begin(), out.end(),
                                 [top](const Candidate& c) { return c.canvas != top; }),
                  out.end());
    }
    std::stable_sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) {
        const float ra = std::floor(-a.centre().y / kRowPixels);
        const float rb = std::floor(-b.centre().y / kRowPixels);
        if (ra != rb) return ra < rb;
        return a.centre().x < b.centre().x;
    });
    return out;
}

bool FocusNavigator::FocusAlive() const {
    if (!control_ || !GameObject::IsAlive(object_)) return false;
    for (auto& c : object_->components()) {
        if (c.get() == control_) return control_->isActiveAndEnabled() && control_->IsInteractable();
    }
    return false;
}

Selectable* FocusNavigator::focused() const {
    return FocusAlive() ? control_ : nullptr;
}

std::string FocusNavigator::focusedName() const {
    return FocusAlive() ? object_->name() : std::string();
}

void FocusNavigator::Reset() {
    object_ = nullptr;
    control_ = nullptr;
    ringShown_ = false;
    engaged_ = false;
}

void FocusNavigator::Focus(const Candidate& c) {
    control_ = c.control;
    object_ = &c.control->gameObject();
    min_ = c.min;
    max_ = c.max;
}

bool FocusNavigator::Locate() {
    if (!FocusAlive()) return false;
    bool found = false, above = false;
    const Canvas* canvas = nullptr;
    detail::WalkUi([&](const detail::UiNode& n) {
        if (above || !n.raycasts) return;
        if (!found) {
            if (n.object != object_) return;
            found = true;
            canvas = n.canvas;
            min_ = n.fit.CanvasToScreen(n.placement.canvasMin());
            max_ = n.fit.CanvasToScreen(n.placement.canvasMax());
            return;
        }
        // A control on a canvas drawn later may have taken the focus's place.
        if (n.canvas == canvas) return;
        for (Selectable* s : n.object->GetComponents<Selectable>())
            if (s->isActiveAndEnabled() && s->IsInteractable()) above = true;
    });
    if (!found || above) return false;
    GameObject* hit = Ui::Raycast((min_ + max_) * 0.5f);
    return hit && IsAncestorOrSelf(object_, hit);
}

void FocusNavigator::Step() {
    ringShown_ = false;
    // In a run the directions steer; the focus waits for the next menu or dialog.
    if (Input::steering() || Input::lastDevice() == InputDevice::Touch) {
        if (Input::steering()) Reset();
        return;
    }
    const NavMove move = Input::navMove();
    const bool activate = Input::activatePressed();
    const bool had = control_ != nullptr;
    if (move != NavMove::None || activate) engaged_ = true;
    if (!engaged_) return;

    // The common frame: the focus stays where it is and the ring follows its control.
    const bool reachable = had && Locate();
    if (reachable && move == NavMove::None) {
        ringShown_ = true;
        if (activate) control_->Press();
        return;
    }

    if (!FocusAlive()) {
        control_ = nullptr;
        object_ = nullptr;
    }
    const std::vector<Candidate> all = Candidates();
    auto current = std::find_if(all.begin(), all.end(), [this](const Candidate& c) {
        return control_ && c.control == control_;
    });
    if (current == all.end()) {
        // The focused control went away (its page closed, a dialog covered it) or there
        // was none: the focus starts on the first control of what is on top now, and
        // the first move or press only shows where it is: nothing is pressed unseen.
        control_ = nullptr;
        object_ = nullptr;
        if (all.empty()) return;
        Focus(all.front());
        ringShown_ = true;
        return;
    }

    // Left and right on a slider that lies across move its value, a tenth at a time.
    if (auto* slider = dynamic_cast<Slider*>(control_);
        slider && (move == NavMove::Left || move == NavMove::Right) &&
        (slider->direction == Slider::Direction::LeftToRight ||
         slider->direction == Slider::Direction::RightToLeft)) {
        const bool up = (move == NavMove::Right) == (slider->direction == Slider::Direction::LeftToRight);
        slider->setNormalizedValue(std::clamp(slider->normalizedValue() + (up ? 0.1f : -0.1f), 0.0f, 1.0f));
        ringShown_ = true;
        return;
    }

    const size_t at = static_cast<size_t>(current - all.begin());
    switch (move) {
        case NavMove::None: break;
        case NavMove::Next: Focus(all[(at + 1) % all.size()]); break;
        case NavMove::Previous: Focus(all[(at + all.size() - 1) % all.size()]); break;
        default: {
            const Candidate from = *current;
            float best = std::numeric_limits<float>::max();
            const Candidate* pick = nullptr;
            for (const Candidate& c : all) {
                if (c.control == control_) continue;
                const float d = Distance(from, c, move);
                if (d >= 0.0f && d < best) {
                    best = d;
                    pick = &c;
                }
            }
            if (pick) Focus(*pick);
            break;
        }
    }
    ringShown_ = true;
    if (activate && FocusAlive()) control_->Press();
}

void FocusNavigator::AppendRing(std::vector<UiVertex>& out) const {
    if (!ringShown_ || !FocusAlive()) return;
    auto rect = [&out](glm::vec2 a, glm::vec2 b, glm::u8vec4 color) {
        const UiVertex v[4] = {{{a.x, a.y}, {0, 0}, color},
                               {{b.x, a.y}, {1, 0}, color},
                               {{b.x, b.y}, {1, 1}, color},
                               {{a.x, b.y}, {0, 1}, color}};
        for (int i : {0, 1, 2, 0, 2, 3}) out.push_back(v[i]);
    };
    // A bright band with a dark edge on each side, so it reads on light and dark skins.
    auto ring = [&rect](glm::vec2 lo, glm::vec2 hi, float w, glm::u8vec4 color) {
        rect({lo.x - w, lo.y - w}, {hi.x + w, lo.y}, color);
        rect({lo.x - w, hi.y}, {hi.x + w, hi.y + w}, color);
        rect({lo.x - w, lo.y}, {lo.x, hi.y}, color);
        rect({hi.x, lo.y}, {hi.x + w, hi.y}, color);
    };
    const glm::u8vec4 dark{20, 24, 40, 230}, bright{255, 214, 40, 255};
    const glm::vec2 lo = min_ - glm::vec2(3.0f), hi = max_ + glm::vec2(3.0f);
    ring(lo, hi, 2.0f, dark);
    ring(lo - glm::vec2(2.0f), hi + glm::vec2(2.0f), 4.0f, bright);
    ring(lo - glm::vec2(6.0f), hi + glm::vec2(6.0f), 2.0f, dark);
}

}  // namespace vel
