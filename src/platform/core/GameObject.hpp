// Scene objects: name, activity, hierarchy, transform and components.
#pragma once

#include "platform/core/Component.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Transform.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vel {

class Scene;

class GameObject {
public:
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // A new object in the active scene, under `parent` when given.
    static GameObject* Create(std::string name, Transform* parent = nullptr);
    // A template: owned by the caller, outside every scene; its components get no
    // hooks until a copy of it is made into a scene with Instantiate.
    static std::unique_ptr<GameObject> CreateTemplate(std::string name);

    [[nodiscard]] const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    [[nodiscard]] const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    [[nodiscard]] int layer() const { return layer_; }
    void setLayer(int l) { layer_ = l; }

    [[nodiscard]] bool activeSelf() const { return activeSelf_; }
    [[nodiscard]] bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    [[nodiscard]] Transform& transform() { return transform_; }
    [[nodiscard]] const Transform& transform() const { return transform_; }
    [[nodiscard]] GameObject* parent() const { return parent_; }
    [[nodiscard]] const std::vector<std::unique_ptr<GameObject>>& children() const {
        return children_;
    }
    // First descendant (not this object) named `name`, depth-first in child order.
    [[nodiscard]] GameObject* FindChild(std::string_view name) const;
    // True while the object is in a scene (or kept across scene loads).
    [[nodiscard]] bool inWorld() const { return inWorld_; }
    [[nodiscard]] bool isTemplate() const { return !inWorld_; }
    // True once Destroy was asked for (the object goes at the end of the frame).
    [[nodiscard]] bool destroying() const { return destroying_; }

    template <class T, class... A>
    T* AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <class T>
    [[nodiscard]] T* GetComponent() const {
        for (auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    [[nodiscard]] std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        return out;
    }
    // This object first, then descendants depth-first.
    template <class T>
    [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && inWorld_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children_) {
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && inWorld_) return;
        for (auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        for (auto& ch : children_) ch->GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    [[nodiscard]] T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_) {
            if (auto* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const {
        return components_;
    }
    // Calls the operation registered under `name` on every component that has one.
    void SendMessage(std::string_view name);

    // Whether `object` is a live object (not destroyed). Cheap; for defensive checks.
    [[nodiscard]] static bool IsAlive(const GameObject* object);

private:
    friend class Transform;
    friend class Engine;
    friend class Scene;
    friend GameObject* Instantiate(const GameObject&, Transform*, bool);
    friend void DestroyImmediate(GameObject*);
    friend void Destroy(GameObject*, float);
    friend void Destroy(Component*);
    friend struct Engine::Impl;
    friend void DontDestroyOnLoad(GameObject*);

    explicit GameObject(std::string name);
    void Attach(std::unique_ptr<Component> c);
    void SetParentObject(GameObject* parent, bool worldPositionStays);
    // Removes this object from its parent or scene and returns the owning pointer.
    std::unique_ptr<GameObject> TakeFromOwner();
    std::vector<std::unique_ptr<GameObject>>* OwnerList();
    void ActivateComponents();
    void DeactivateComponents();
    void DetachComponent(Component* c);
    // Activity changes walk the subtree and fire OnEnable / OnDisable.
    void RefreshActive(bool parentActive);
    void EnterWorld();
    void LeaveWorld();

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool inWorld_ = false;
    bool destroying_ = false;
    bool persistent_ = false;
    Transform transform_{*this};
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

// Copies a template or a live object with all its descendants and components. The
// copy's root is named after the original with "(Clone)" appended; references that
// components hold into the copied tree are pointed at the copies (RemapReferences).
// The copy keeps the original's local pose under `parent` (or its world pose when
// `worldPositionStays`).
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr,
                        bool worldPositionStays = false);
GameObject* Instantiate(const GameObject& original, const glm::vec3& position,
                        const glm::quat& rotation, Transform* parent = nullptr);
// Destroys at the end of this frame, or after `delay` seconds of game time.
void Destroy(GameObject* object, float delay = 0.0f);
void Destroy(Component* component);
void DestroyImmediate(GameObject* object);
// Keeps a root object alive across scene loads.
void DontDestroyOnLoad(GameObject* object);

}  // namespace vel
