// MissionsController: the daily mission dialog: fetching the day's record, offering it,
// accepting it by itself once per process, and dropping an active mission.
#pragma once

#include "platform/core/Component.hpp"
#include "platform/core/Routine.hpp"

#include <glm/glm.hpp>

namespace vel {

class Image;
class Text;

class MissionsController : public vel::Behaviour<MissionsController> {
  public:
    MissionsController();
    MissionsController(const MissionsController& other) = default;

    vel::GameObject* messageBox = nullptr;     // the dialog ("TriOpen" / "TriClose")
    vel::GameObject* parentContent = nullptr;  // the record on show
    vel::Image* iconRequire = nullptr;         // mission item icon
    vel::Image* iconResult = nullptr;          // reward icon
    vel::Text* numRequire = nullptr;
    vel::Text* numResult = nullptr;
    vel::Image* imageButApplyCancel = nullptr;
    glm::vec4 colorApply{0.30f, 0.75f, 0.30f, 1.0f};
    glm::vec4 colorCancel{0.85f, 0.25f, 0.20f, 1.0f};
    float requestTime = 0.1f;
    float maxTime = 10.0f;
    vel::Text* textTitle = nullptr;
    vel::Text* textInfo = nullptr;
    vel::Text* textNote = nullptr;
    vel::Text* textNoContent = nullptr;
    vel::Text* textApplyCancel = nullptr;

    [[nodiscard]] static MissionsController* Current() { return current_; }
    // Fetches started and not yet answered.
    [[nodiscard]] int fetching() const { return fetching_; }

    // Called with false at every return to the menu; fetches while no mission is active.
    void StartShowMessage(bool updateLanguages);
    void StartShowMessageFromMenu() { StartShowMessage(false); }
    void UpdateLanguage();
    void ButtonApplyCancelClick();
    void ButtonCloseClick();
    void GetNewMissions();
    void GetValueMissions();
    void SetValueContent(const std::string& dataString);
    void HandleFailLoad();

    void Awake() override;
    void OnDestroy() override;
    void RemapReferences(const vel::CloneMap& map) override;

  private:
    vel::Routine FetchRoutine();
    void SetButton(bool cancel);
    void CloseBox();
    int fetching_ = 0;
    static inline MissionsController* current_ = nullptr;
};

}  // namespace vel
