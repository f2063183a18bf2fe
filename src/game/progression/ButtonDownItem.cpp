// ButtonDownItem: folding rows of the shop's item list.
#include "game/progression/ButtonDownItem.hpp"

#include "game/state/Modules.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/input/Input.hpp"
#include "platform/io/Device.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/ScrollList.hpp"

namespace vel {

// Animates one list row between its closed and open height over a fixed number of physics steps.
// Start works out the growth per step and finds the row's rect two levels up. A click goes through
// StartFold, which sets the flags that FixedUpdate acts on until runTime reaches timeRun.
// statusOpen changes only when a fold ends, so mesRun is what marks a row in motion. A click that
// opens this row also starts closing folds on other open rows under listItems.
ButtonDownItem::ButtonDownItem() {
    if (!HasCall("ButtonClick")) RegisterCall("ButtonClick", &ButtonDownItem::ButtonClick);
}

ButtonDownItem::ButtonDownItem(const ButtonDownItem& other) = default;

void ButtonDownItem::RemapReferences(const vel::CloneMap& map) {
    listItems = map.Map(listItems);
    objParent = map.Map(objParent);
    myScrollrect = map.Map(myScrollrect);
    layoutEdit = map.Map(layoutEdit);
    detail_ = map.Map(detail_);
}

void ButtonDownItem::Start() {
    if (myScrollrect) {
        originElas = myScrollrect->elasticity;
        originDeceler = myScrollrect->decelerationRate;
    }
    // timeRun is the divisor on the next line, so a scene value below 1 becomes a fold of one
    // step.
    if (timeRun < 1) timeRun = 1;
    // With the default heights and timeRun, (160 - 80) / 10 gives 8 units per step.
    stepRun = (maxHeightItem - minHeightItem) / float(timeRun);
    vel::GameObject* up = gameObject().parent();
    up = up ? up->parent() : nullptr;
    layoutEdit = up ? up->GetComponent<vel::RectTransform>() : nullptr;
    // The row's details (a sibling named "Detail") show only while it is open, so a
    // shut row never spills over the next one.
    vel::GameObject* all = gameObject().parent();
    detail_ = all ? all->FindChild("Detail") : nullptr;
    if (detail_) detail_->SetActive(statusOpen);
}

void ButtonDownItem::StartFold(int direction) {
    // Details hide before the row starts to shrink; on opening they wait until FixedUpdate has
    // reached the full height.
    if (direction < 0 && detail_) detail_->SetActive(false);
    mesRun = true;
    runTime = 0;
    typeRun = direction;
}

void ButtonDownItem::ButtonClick() {
    // A tap during a fold is dropped, so the direction cannot flip while runTime is partly
    // counted.
    if (mesRun) return;
    if (statusOpen) {
        StartFold(-1);
        return;
    }
    StartFold(+1);
    // FixedUpdate puts both scroll values back from originElas and originDeceler when the opening
    // fold ends; a closing fold leaves them alone.
    if (myScrollrect) {
        // The list holds still while the row grows under the finger.
        myScrollrect->elasticity = 0.0f;
        myScrollrect->decelerationRate = 0.0f;
    }
    // Pointer height in canvas units (the reference canvas is ZUZScenes tall).
    const glm::vec2 p = vel::Input::pointerPosition();
    const float screenHeight = float(vel::Device::ScreenHeight());
    // Scales the pointer from screen pixels to canvas units: halfway up the screen becomes half of
    // ZUZScenes.y. The height test comes first to avoid dividing by zero. With the default
    // pointWorld of -1, a pointer at 0 or above never sets pullUp.
    pullUp = screenHeight > 0.0f && p.y * Modules::ZUZScenes.y / screenHeight < pointWorld;
    if (!listItems) return;
    for (const auto& row : listItems->children()) {
        vel::GameObject* all = row->FindChild("AllElements");
        vel::GameObject* down = all ? all->FindChild("ButDown") : nullptr;
        auto* other = down ? down->GetComponent<ButtonDownItem>() : nullptr;
        if (other && other != this && other->statusOpen && !other->mesRun) other->StartFold(-1);
    }
}

void ButtonDownItem::FixedUpdate() {
    if (!mesRun || !layoutEdit) return;
    const float step = stepRun * float(typeRun);
    layoutEdit->sizeDelta.y += step;
    if (pullUp && typeRun > 0 && objParent) {
        if (auto* rt = objParent->GetComponent<vel::RectTransform>())
            rt->anchoredPosition = {0.0f, rt->anchoredPosition.y + step};
    }
    // The count includes the step just applied, so with timeRun at 10 the tenth call falls through
    // and finishes the fold.
    if (++runTime < timeRun) return;
    if (typeRun > 0) {
        // The exact height replaces the running sum, so float rounding does not build up over
        // repeated folds.
        layoutEdit->sizeDelta.y = maxHeightItem;
        statusOpen = true;
        if (detail_) detail_->SetActive(true);
        if (myScrollrect) {
            myScrollrect->elasticity = originElas;
            myScrollrect->decelerationRate = originDeceler;
        }
    } else {
        layoutEdit->sizeDelta.y = minHeightItem;
        statusOpen = false;
    }
    pullUp = false;
    mesRun = false;
}

}  // namespace vel
