// PanelShowUseItem: the timer of one running power-up (shoes, magnet, rocket, multiplier,
// cable, board), on its progress panel in the in-run column.
#pragma once

#include "game/state/AssetTypes.hpp"
#include "game/state/TypeItems.hpp"
#include "platform/core/Component.hpp"
#include "platform/core/Transform.hpp"  // glm vectors
#include "platform/io/JsonFwd.hpp"

#include <functional>
#include <vector>

namespace vel {

class Image;

class PanelShowUseItem : public vel::Behaviour<PanelShowUseItem> {
  public:
    int numberSlot = 0;
    TypeItems codeItemNow = TypeItems::hoverboard;
    glm::vec2 timeUseItem{0.0f};  // seconds: the range a fresh duration is drawn from
    int totalTime = 0;            // duration in physics steps
    int runTimeCool = 0;          // physics steps elapsed
    vel::Image* imgProgressBar = nullptr;
    bool handleContent = true;  // closing also ends the power-up
    bool closing = false;       // "TriClose" fired, DestroyPanel pending

    // Told when a panel is created (after its slot and timer are set), so the in-run UI
    // can dress it; null in a headless run without UI.
    static inline std::function<void(PanelShowUseItem&)> onCreate;

    PanelShowUseItem();
    PanelShowUseItem(const PanelShowUseItem& other) = default;

    void Start() override;
    void FixedUpdate() override;
    void RemapReferences(const vel::CloneMap& map) override;

    // A fresh duration drawn from `pair`, counted from now.
    void ResetTime(const glm::vec2& pair);
    // Ends the timer at the next step; `handleContent` says whether the power-up ends too.
    void RemovePanel(bool handleContent);
    void DestroyPanel();
    void SetClosePanel();
    // Remaining share of the duration, 1 at the start and 0 at the end.
    [[nodiscard]] float Fill() const;
    [[nodiscard]] vel::Json Dump() const;

    // ---- the column of panels ----
    // A new panel for `codeItem`, or the running one restarted with a fresh duration.
    static PanelShowUseItem* SetPanelShowItem(TypeItems codeItem, SpritePtr icon);
    // The running panels, in column order.
    [[nodiscard]] static std::vector<PanelShowUseItem*> Panels();
    [[nodiscard]] static PanelShowUseItem* Find(TypeItems codeItem);
    // Ends every panel of that kind (RemovePanel(true)).
    static void RemoveProgress(TypeItems codeItem);
    // The holder the panels live in: Modules::containMesItems, or a plain holder object of
    // our own when the run has no in-run UI (headless runs, tests).
    [[nodiscard]] static vel::GameObject* Holder();

  private:
    void StartClose();
};

}  // namespace vel
