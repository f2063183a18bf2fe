// ChallengeController: the daily word dialog: fetching the day's word, offering it,
// accepting it by itself once per process, and dropping an active challenge.
#pragma once

#include "platform/core/Component.hpp"
#include "platform/core/Routine.hpp"

#include <glm/glm.hpp>

namespace vel {

// Holds the widgets, colours, timings and fetch count of the daily word dialog, with a static
// pointer through which other code finds the live instance. Showing the dialog leads either to the
// active word or to a fetch, whose offer is accepted by the button or by itself. The widget
// pointers are filled by the scene reader and remapped when the object is cloned.
class Image;
class Text;

class ChallengeController : public vel::Behaviour<ChallengeController> {
  public:
    ChallengeController();
    ChallengeController(const ChallengeController& other) = default;

    vel::GameObject* messageBox = nullptr;
    vel::GameObject* parentContent = nullptr;
    vel::Text* textValueText = nullptr;  // the word
    vel::Image* imageButApplyCancel = nullptr;
    glm::vec4 colorApply{0.30f, 0.75f, 0.30f, 1.0f};
    glm::vec4 colorCancel{0.85f, 0.25f, 0.20f, 1.0f};
    // Polling step and time limit of a fetch, in seconds. The scene reader fails a step of 0 or
    // less and a limit shorter than the step.
    float requestTime = 0.1f;
    float maxTime = 10.0f;
    vel::Text* textTitle = nullptr;
    vel::Text* textInfo = nullptr;
    vel::Text* textNote = nullptr;
    vel::Text* textNoContent = nullptr;
    vel::Text* textApplyCancel = nullptr;

    // Null before Awake and after the current dialog is destroyed, so callers have to test it, as
    // DailyDialogs::Dump does.
    [[nodiscard]] static ChallengeController* Current() { return current_; }
    // Fetches started and not yet answered.
    [[nodiscard]] int fetching() const { return fetching_; }

    void StartShowMessage(bool updateLanguages);
    // The form without an argument that is registered as "StartShowMessage"; it leaves the texts
    // in the language they already have.
    void StartShowMessageFromMenu() { StartShowMessage(false); }
    void UpdateLanguage();
    void ButtonApplyCancelClick();
    void ButtonCloseClick();
    void GetNewChallenge();
    void GetValueChallenge();
    void SetValueContent(const std::string& dataString);
    void HandleFailLoad();

    void Awake() override;
    void OnDestroy() override;
    void RemapReferences(const vel::CloneMap& map) override;

  private:
    vel::Routine FetchRoutine();
    void SetButton(bool cancel);
    void CloseBox();
    // A count rather than a flag, because reopening the dialog or dropping a word can start a
    // fetch while another is still waiting.
    int fetching_ = 0;
    static inline ChallengeController* current_ = nullptr;
};

}  // namespace vel
