// SoundCaptions: the list of warning icons on screen and the edge each comes from.
#include "game/state/SoundCaptions.hpp"

#include "game/state/Modules.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/io/Json.hpp"

#include <algorithm>
#include <cmath>

namespace vel::SoundCaptions {
namespace {

std::vector<Caption>& List() {
    static std::vector<Caption> list;
    return list;
}

}  // namespace

Edge EdgeFrom(const glm::vec3& from, const glm::vec3& hero) {
    // Lanes are 5 units apart: more than half a lane aside is the side it comes from.
    const float dx = from.x - hero.x;
    if (dx < -2.5f) return Edge::left;
    if (dx > 2.5f) return Edge::right;
    return from.z >= hero.z ? Edge::top : Edge::bottom;
}

const char* EdgeName(Edge edge) {
    switch (edge) {
        case Edge::left:
            return "left";
        case Edge::right:
            return "right";
        case Edge::top:
            return "top";
        case Edge::bottom:
            return "bottom";
    }
    return "top";
}

void Warn(const std::string& kind, const glm::vec3& from) {
    // Someone who hears the game hears the warning itself.
    if (Modules::volumeBackground >= 1 || Modules::volumeAction >= 1) return;
    glm::vec3 hero{0.0f};
    if (Modules::mainCharacter && vel::GameObject::IsAlive(Modules::mainCharacter))
        hero = Modules::mainCharacter->transform().position();
    const Edge edge = EdgeFrom(from, hero);
    auto& list = List();
    auto it =
        std::find_if(list.begin(), list.end(), [&](const Caption& c) { return c.kind == kind; });
    if (it != list.end()) {
        it->edge = edge;
        it->timeLeft = kShowTime;
        return;
    }
    list.push_back({kind, edge, kShowTime});
}

void Step(float dt) {
    auto& list = List();
    for (Caption& c : list) c.timeLeft -= dt;
    std::erase_if(list, [](const Caption& c) { return c.timeLeft <= 0.0f; });
}

const std::vector<Caption>& Shown() {
    return List();
}

vel::Json Dump() {
    vel::Json j = vel::Json::array();
    for (const Caption& c : List())
        j.push_back({{"kind", c.kind}, {"edge", EdgeName(c.edge)}, {"timeLeft", c.timeLeft}});
    return j;
}

void Clear() {
    List().clear();
}

}  // namespace vel::SoundCaptions
