// Declared field lists: how a written component names the objects it refers to.
#include "platform/core/ComponentFields.hpp"

namespace vel::fields {

std::string ReferenceTo(const GameObject* g) {
    std::string path = g->name();
    for (const GameObject* p = g->parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return "@" + path;
}

}  // namespace vel::fields
