// MessageTimeCount: the "start in 3, 2, 1" dialog after a pause.
#pragma once

#include "platform/core/Component.hpp"

#include <glm/glm.hpp>

#include <string>

namespace vel {

class Text;

class MessageTimeCount : public vel::Behaviour<MessageTimeCount> {
  public:
    vel::GameObject* effectTimeShow = nullptr;  // template of the animated number
    glm::vec3 pointShow{0.0f};
    int numberBegin = 3;
    vel::Text* textStartIn = nullptr;
    std::string startInText = "Start in";  // until the language table carries it

    MessageTimeCount();
    MessageTimeCount(const MessageTimeCount& other) = default;
    void RemapReferences(const vel::CloneMap& map) override;

    void StartCount();
};

}  // namespace vel
