// Scene objects: creation, activity, hierarchy, copies and destruction.
#include "platform/core/GameObject.hpp"

#include "platform/core/Engine.hpp"
#include "platform/core/EngineImpl.hpp"
#include "platform/core/Scene.hpp"
#include "platform/core/Time.hpp"
#include "platform/io/Log.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cassert>
#include <functional>

namespace vel {

// Every object registers its address here, templates included, so IsAlive can answer by looking up
// the pointer without reading the object.
GameObject::GameObject(std::string name) : name_(std::move(name)) {
    Engine::Get().impl().alive.insert(this);
}

GameObject::~GameObject() {
    // Children first, then components, so a component's destructor still sees its
    // object whole.
    children_.clear();
    components_.clear();
    // The entry goes last: while the children and components above are being destroyed, IsAlive
    // still answers true for this object.
    Engine::Get().impl().alive.erase(this);
}

// The parent's child list or the active scene's root list takes ownership, and the returned
// pointer is only borrowed. Under a template parent the new object does not enter the world, so it
// stays part of that template and its components get no hooks.
GameObject* GameObject::Create(std::string name, Transform* parent) {
    std::unique_ptr<GameObject> go(new GameObject(std::move(name)));
    GameObject* raw = go.get();
    if (parent) {
        GameObject& p = parent->gameObject();
        raw->parent_ = &p;
        p.children_.push_back(std::move(go));
        raw->activeInHierarchy_ = p.activeInHierarchy_;
        if (p.inWorld_) raw->EnterWorld();
    } else {
        Engine::Get().activeScene().roots_.push_back(std::move(go));
        raw->EnterWorld();
    }
    return raw;
}

std::unique_ptr<GameObject> GameObject::CreateTemplate(std::string name) {
    return std::unique_ptr<GameObject>(new GameObject(std::move(name)));
}

bool GameObject::IsAlive(const GameObject* object) {
    return object && Engine::Get().impl().alive.count(object) != 0;
}

// Owner and list entry are set before the hooks run, so a hook can already reach its object. On an
// inactive object or a template nothing fires here; ActivateComponents makes the same calls later.
void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner_ = this;
    components_.push_back(std::move(c));
    if (inWorld_ && activeInHierarchy_) {
        auto& e = Engine::Get().impl();
        e.Awaken(raw);
        if (raw->enabled_) e.Enable(raw);
    }
}

// Erasing the list entry frees the component, so `c` dangles afterwards. No Disable call is made
// here, and a component not in the list is ignored.
void GameObject::DetachComponent(Component* c) {
    auto it = std::find_if(components_.begin(), components_.end(),
                           [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    if (it != components_.end()) components_.erase(it);
}

void GameObject::SendMessage(std::string_view name) {
    // Copy: a handler may add components.
    std::vector<Component*> comps;
    for (auto& c : components_) comps.push_back(c.get());
    for (Component* c : comps) c->CallByName(name);
}

// Each child's whole subtree is searched before the next sibling. With children A and X, where A
// also has a child X, the X under A is returned. Inactive objects are found too.
GameObject* GameObject::FindChild(std::string_view name) const {
    for (auto& ch : children_) {
        if (ch->name_ == name) return ch.get();
        if (GameObject* found = ch->FindChild(name)) return found;
    }
    return nullptr;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // Under an inactive parent only activeSelf_ changes now; the new value takes effect when the
    // parent is activated and its refresh reaches this object.
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::RefreshActive(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    // Descendants depend on this object only through activeInHierarchy_, so if it is unchanged the
    // subtree needs no visit.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (inWorld_) {
        if (now) {
            ActivateComponents();
        } else {
            DeactivateComponents();
        }
    }
    // By index: a hook may add children (they get the right state when created).
    for (size_t i = 0; i < children_.size(); ++i) {
        // The member is passed rather than `now`, because a hook above may have switched this
        // object again.
        children_[i]->RefreshActive(activeInHierarchy_);
    }
}

void GameObject::ActivateComponents() {
    auto& e = Engine::Get().impl();
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!activeInHierarchy_) return;  // a hook deactivated us again
        e.Awaken(c);
        if (c->enabled_) e.Enable(c);
    }
}

// Disable is called for every component, whether its enabled flag is set or not.
void GameObject::DeactivateComponents() {
    auto& e = Engine::Get().impl();
    for (size_t i = 0; i < components_.size(); ++i) e.Disable(components_[i].get());
}

void GameObject::EnterWorld() {
    // Mark the whole tree first so that hooks see a consistent world, then activate.
    std::function<void(GameObject&, bool)> mark = [&](GameObject& g, bool parentActive) {
        g.inWorld_ = true;
        g.activeInHierarchy_ = parentActive && g.activeSelf_;
        for (auto& ch : g.children_) mark(*ch, g.activeInHierarchy_);
    };
    mark(*this, parent_ ? parent_->activeInHierarchy_ : true);
    std::function<void(GameObject&)> activate = [&](GameObject& g) {
        // An inactive branch is skipped whole; its components wait for a later RefreshActive.
        if (!g.activeInHierarchy_) return;
        g.ActivateComponents();
        for (size_t i = 0; i < g.children_.size(); ++i) activate(*g.children_[i]);
    };
    activate(*this);
}

// Works from the leaves up: descendants are torn down before this object's own components. Parent
// link and persistent flag stay untouched, because TakeFromOwner still needs them to find the
// owning list.
void GameObject::LeaveWorld() {
    auto& e = Engine::Get().impl();
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->LeaveWorld();
    if (inWorld_ && activeInHierarchy_) DeactivateComponents();
    for (auto& c : components_) e.DestroyComponentState(c.get());
    inWorld_ = false;
}

std::vector<std::unique_ptr<GameObject>>* GameObject::OwnerList() {
    if (parent_) return &parent_->children_;
    auto& e = Engine::Get().impl();
    if (persistent_) return &e.persistent.roots_;
    // A template's root is in no list (its owner holds it); TakeFromOwner finds nothing.
    return e.active ? &e.active->roots_ : nullptr;
}

std::unique_ptr<GameObject> GameObject::TakeFromOwner() {
    auto* list = OwnerList();
    if (!list) return nullptr;
    auto it = std::find_if(list->begin(), list->end(),
                           [this](const std::unique_ptr<GameObject>& p) { return p.get() == this; });
    if (it == list->end()) return nullptr;
    // Ownership moves out before the erase; erasing a slot that still held the pointer would
    // destroy the object.
    std::unique_ptr<GameObject> self = std::move(*it);
    list->erase(it);
    return self;
}

void GameObject::SetParentObject(GameObject* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // Walking up from the new parent catches both the object itself and its descendants. The
    // return keeps the cycle out when asserts are compiled away.
    for (GameObject* p = parent; p; p = p->parent_) {
        assert(p != this && "SetParent: an object cannot become its own descendant");
        if (p == this) return;
    }
    assert((!parent || parent->inWorld_ == inWorld_) &&
           "SetParent: templates and scene objects cannot be mixed");
    // The world pose must be read while the old parent is still linked, since it depends on that
    // chain.
    const glm::vec3 worldPos = transform_.position();
    const glm::quat worldRot = transform_.rotation();
    const glm::vec3 worldScale = transform_.lossyScale();
    std::unique_ptr<GameObject> self = TakeFromOwner();
    if (!self) return;
    // Cleared only after TakeFromOwner, which uses the flag to choose the list to search.
    persistent_ = false;
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(std::move(self));
    } else {
        Engine::Get().activeScene().roots_.push_back(std::move(self));
    }
    if (worldPositionStays) {
        const Transform* p = parent ? &parent->transform_ : nullptr;
        transform_.localPosition_ =
            p ? glm::vec3(p->worldToLocalMatrix() * glm::vec4(worldPos, 1.0f)) : worldPos;
        // World rotation is parent rotation times local rotation, so the parent's inverse recovers
        // the local part.
        transform_.localRotation_ = p ? glm::normalize(glm::inverse(p->rotation()) * worldRot)
                                      : worldRot;
        const glm::vec3 ps = p ? p->lossyScale() : glm::vec3(1.0f);
        // Worked per axis: world scale 6 under a parent scale of 2 gives local 3. A parent scale
        // of 0 cannot be divided out, so the world value 6 is kept.
        transform_.localScale_ = glm::vec3(ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                                           ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                                           ps.z != 0 ? worldScale.z / ps.z : worldScale.z);
    }
    transform_.dirty_ = false;  // force the walk below to reach every descendant
    transform_.MarkDirty();
    // Hooks fire only if the move changes the effective activity; activeSelf_ is kept.
    RefreshActive(parent ? parent->activeInHierarchy_ : true);
}

GameObject* Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
    CloneMap map;
    std::vector<Component*> copies;
    std::unique_ptr<GameObject> root = Engine::Get().impl().CopyTree(original, map, copies);
    root->name_ = original.name_ + "(Clone)";
    GameObject* raw = root.get();
    if (parent) {
        GameObject& p = parent->gameObject();
        raw->parent_ = &p;
        p.children_.push_back(std::move(root));
    } else {
        Engine::Get().activeScene().roots_.push_back(std::move(root));
    }
    // A template original has no place in the world, so its copy keeps the local pose even when
    // the flag is set.
    if (worldPositionStays && original.inWorld_) {
        const glm::vec3 pos = original.transform_.position();
        const glm::quat rot = original.transform_.rotation();
        raw->transform_.setPosition(pos);
        raw->transform_.setRotation(rot);
    }
    raw->transform_.MarkDirty();
    // References are remapped once the whole tree is copied and before EnterWorld, so no hook sees
    // a pointer into the original tree.
    for (Component* c : copies) c->RemapReferences(map);
    if (raw->parent_ ? raw->parent_->inWorld_ : true) raw->EnterWorld();
    return raw;
}

GameObject* Instantiate(const GameObject& original, const glm::vec3& position,
                        const glm::quat& rotation, Transform* parent) {
    // No world pose is asked for, as position and rotation are overwritten next; the scale stays
    // as copied.
    GameObject* go = Instantiate(original, parent, false);
    go->transform().setPosition(position);
    go->transform().setRotation(rotation);
    return go;
}

void Destroy(GameObject* object, float delay) {
    if (!GameObject::IsAlive(object)) return;
    auto& e = Engine::Get().impl();
    if (delay > 0) {
        // At time 12 a delay of 1.5 is due at 13.5. The destroying flag stays unset, so an
        // immediate Destroy can still come first.
        e.delayedDestroy.push_back({object, Time::timeAsDouble() + delay});
        return;
    }
    // Repeated requests stop here, so this function queues an object once.
    if (object->destroying_) return;
    object->destroying_ = true;
    e.pendingDestroy.push_back(object);
}

// Unlike the object version, this reads the component itself, so the pointer must be null or still
// valid.
void Destroy(Component* component) {
    if (!component || component->destroyed_) return;
    Engine::Get().impl().pendingComponentDestroy.emplace_back(component->owner_, component);
}

void DestroyImmediate(GameObject* object) {
    if (!GameObject::IsAlive(object)) return;
    // Hooks run while the object is still linked to its parent; only then is it unlinked and
    // freed, at once rather than at the end of the frame.
    object->LeaveWorld();
    std::unique_ptr<GameObject> owned = object->TakeFromOwner();
    // A template that the caller owns is not ours to free.
    owned.reset();
}

void DontDestroyOnLoad(GameObject* object) {
    if (!GameObject::IsAlive(object)) return;
    // Scenes own only roots, so the whole tree containing the object is kept.
    GameObject* root = object;
    while (root->parent_) root = root->parent_;
    if (root->persistent_ || !root->inWorld_) return;
    std::unique_ptr<GameObject> owned = root->TakeFromOwner();
    if (!owned) return;
    // Set after TakeFromOwner, because OwnerList would otherwise search the persistent roots and
    // miss the object. No activity changes, so no hooks run.
    root->persistent_ = true;
    Engine::Get().impl().persistent.roots_.push_back(std::move(owned));
}

}  // namespace vel
