// ButtonDownItem: a row of a scrolling list that folds open (its details show) and
// shut; opening one row folds the others shut.
#pragma once

#include "platform/core/Component.hpp"

namespace vel {

class GameObject;
class RectTransform;
class ScrollList;

class ButtonDownItem : public vel::Behaviour<ButtonDownItem> {
  public:
    vel::GameObject* listItems = nullptr;  // holds every folding row as a child
    float minHeightItem = 80.0f;           // closed height
    float maxHeightItem = 160.0f;          // open height
    int timeRun = 10;                      // physics steps of one fold
    bool statusOpen = false;
    vel::GameObject* objParent = nullptr;     // the scrolling content (optional)
    vel::ScrollList* myScrollrect = nullptr;  // the scroll view (optional)
    float pointWorld = -1.0f;  // canvas height below which an opening row pushes the content up
    float originElas = 0.0f, originDeceler = 0.0f;
    vel::RectTransform* layoutEdit = nullptr;  // the row, two levels up
    float stepRun = 0.0f;
    bool mesRun = false;
    int runTime = 0;
    int typeRun = 1;
    bool pullUp = false;

    ButtonDownItem();
    ButtonDownItem(const ButtonDownItem& other);
    void Start() override;
    void FixedUpdate() override;
    void RemapReferences(const vel::CloneMap& map) override;

    void ButtonClick();

  private:
    void StartFold(int direction);
    vel::GameObject* detail_ = nullptr;
};

}  // namespace vel
