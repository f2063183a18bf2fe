// MessageTimeCount: one animated number per resume.
#include "game/flow/MessageTimeCount.hpp"

#include "game/flow/DialogPanel.hpp"
#include "game/flow/UpdateCountTime.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/io/Log.hpp"
#include "platform/ui/Text.hpp"

namespace vel {

// Starts the countdown that follows a pause. StartCount sets the caption, removes a number still
// running, clones the template under this dialog and gives the clone's UpdateCountTime its first
// number and a pointer to the dialog. Without a template nothing could count down, so it sets the
// time scale to 1 and hides the dialog at once.
MessageTimeCount::MessageTimeCount() {
    RegisterCall("StartCount", &MessageTimeCount::StartCount);
}

void MessageTimeCount::RemapReferences(const vel::CloneMap& map) {
    effectTimeShow = map.Map(effectTimeShow);
    textStartIn = map.Map(textStartIn);
}

void MessageTimeCount::StartCount() {
    DialogPanel::SetText(textStartIn, startInText);
    DialogPanel::UseFontA(textStartIn);
    if (!effectTimeShow) {
        vel::log::Warn("Pause", "no countdown number; the run goes on at once");
        vel::Time::setTimeScale(1.0f);
        gameObject().SetActive(false);
        return;
    }
    // A second resume while a number still runs replaces it.
    for (const auto& child : gameObject().children())
        if (child->GetComponent<UpdateCountTime>()) vel::Destroy(child.get());
    vel::GameObject* number = vel::Instantiate(*effectTimeShow, &transform());
    number->transform().setLocalPosition(pointShow);
    number->SetActive(true);
    auto* count = number->GetComponent<UpdateCountTime>();
    // A template may come without the component. Either way its fields must be set before
    // ShowValue draws the first number.
    if (!count) count = number->AddComponent<UpdateCountTime>();
    count->parentMe = &gameObject();
    count->timeBegin = numberBegin;
    count->ShowValue();
}

}  // namespace vel
