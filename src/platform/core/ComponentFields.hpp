// Declared field lists of component types: one list per type names its data-file keys,
// and reading, writing back and the set of known keys all follow from it.
//
//   ComponentTypes::Register<SwipeInput>("SwipeInput",
//       Fields<SwipeInput>(&SwipeInput::minSwipeDistX, "minSwipeDistX",
//                          &SwipeInput::pollPointer, "pollPointer")
//           .Then([](SwipeInput& c, const FieldReader& r) { ...checks... }));
//
// A plain field is a member pointer and its key: numbers, whole numbers, flags, texts,
// [x, y], [x, y, z], colours (glm::vec4), lists of texts or numbers, object references
// (GameObject*, a list of them, or a pointer to a component of the named object). A
// missing key leaves the member as it is. `Checked` and `NotNegative` add a rule the
// value must keep, `Property` goes through a getter and a setter, and a `Fields<Base>`
// placed in a list brings the fields of a base type. Anything else (nested objects,
// enums, values checked against other data) is a `Custom` entry with its own reader.
// Keys of a component entry that no reader asks about are unknown keys: the scene reader
// refuses them with the file and the path.
#pragma once

#include "platform/core/Component.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/SceneData.hpp"
#include "platform/io/Json.hpp"

#include <concepts>
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace vel {

namespace fields {

// "@Root/Child/Deep": how a data file names an object, from its root.
std::string ReferenceTo(const GameObject* g);

inline void Read(const FieldReader& r, const char* key, float& v) {
    v = r.Float(key, v);
}
inline void Read(const FieldReader& r, const char* key, int& v) {
    v = r.Int(key, v);
}
inline void Read(const FieldReader& r, const char* key, bool& v) {
    v = r.Bool(key, v);
}
inline void Read(const FieldReader& r, const char* key, std::string& v) {
    v = r.String(key, v);
}
inline void Read(const FieldReader& r, const char* key, glm::vec2& v) {
    v = r.Vec2(key, v);
}
inline void Read(const FieldReader& r, const char* key, glm::vec3& v) {
    v = r.Vec3(key, v);
}
inline void Read(const FieldReader& r, const char* key, glm::vec4& v) {
    v = r.Color(key, v);
}
// A colour kept as bytes, read as a colour of 0..1 channels.
inline void Read(const FieldReader& r, const char* key, glm::u8vec4& v) {
    const glm::vec4 c = r.Color(key, glm::vec4(v) / 255.0f);
    v = glm::u8vec4(glm::round(glm::clamp(c, 0.0f, 1.0f) * 255.0f));
}
inline void Read(const FieldReader& r, const char* key, std::vector<std::string>& v) {
    if (r.Has(key)) v = r.Strings(key);
}
inline void Read(const FieldReader& r, const char* key, std::vector<float>& v) {
    if (r.Has(key)) v = r.Floats(key);
}
inline void Read(const FieldReader& r, const char* key, GameObject*& v) {
    r.Object(key, [&v](GameObject* g) { v = g; });
}
inline void Read(const FieldReader& r, const char* key, std::vector<GameObject*>& v) {
    r.Objects(key, [&v](std::vector<GameObject*> list) { v = std::move(list); });
}
template <class U>
requires std::derived_from<U, Component>
void Read(const FieldReader& r, const char* key, U*& v) {
    r.Component(key, v);
}

// A value named by one of `names` ("radial" for FillMethod::Radial360); `def` when missing.
template <class E>
E Choice(const FieldReader& r, const char* key, E def, const std::map<std::string, E>& names) {
    if (!r.Has(key)) return def;
    const std::string v = r.String(key);
    auto it = names.find(v);
    if (it == names.end()) {
        std::string all;
        for (auto& [n, _] : names) all += (all.empty() ? "" : ", ") + n;
        r.Fail(key, "unknown value \"" + v + "\" (expected one of " + all + ")");
    }
    return it->second;
}

inline Json Write(float v) {
    return v;
}
inline Json Write(int v) {
    return v;
}
inline Json Write(bool v) {
    return v;
}
inline Json Write(const std::string& v) {
    return v;
}
inline Json Write(const glm::vec2& v) {
    return Json::array({v.x, v.y});
}
inline Json Write(const glm::vec3& v) {
    return Json::array({v.x, v.y, v.z});
}
inline Json Write(const glm::vec4& v) {
    return Json::array({v.r, v.g, v.b, v.a});
}
inline Json Write(const glm::u8vec4& v) {
    return Write(glm::vec4(v) / 255.0f);
}
inline Json Write(const std::vector<std::string>& v) {
    return v;
}
inline Json Write(const std::vector<float>& v) {
    return v;
}
inline Json Write(const GameObject* g) {
    return g ? Json(ReferenceTo(g)) : Json(nullptr);
}
inline Json Write(const std::vector<GameObject*>& v) {
    Json out = Json::array();
    for (const GameObject* g : v) out.push_back(Write(g));
    return out;
}
template <class U>
requires std::derived_from<U, Component> Json Write(const U* c) {
    return c ? Write(&c->gameObject()) : Json(nullptr);
}

}  // namespace fields

// One declared field: its key, how it is read and how it is written back (a custom
// field without a writer is left out of written components).
template <class T>
struct Field {
    std::string key;
    std::function<void(T&, const FieldReader&)> read;
    std::function<void(const T&, Json&)> write;
};

// A field read by its own function: `read(component, reader)` reads `key` (and only
// it) however it needs to.
template <class T>
Field<T> Custom(std::string key, std::function<void(T&, const FieldReader&)> read,
                std::function<void(const T&, Json&)> write = nullptr) {
    return {std::move(key), std::move(read), std::move(write)};
}

// A plain field with a rule its value must keep, checked as soon as it is read.
template <class T, class M, class Owner, class Ok>
requires std::is_base_of_v<Owner, T> Field<T> Checked(M Owner::*member, std::string key, Ok ok,
                                                      std::string what) {
    return {key,
            [member, key, ok, what = std::move(what)](T& c, const FieldReader& r) {
                fields::Read(r, key.c_str(), c.*member);
                if (!ok(c.*member)) r.Fail(key.c_str(), what);
            },
            [member, key](const T& c, Json& out) { out[key] = fields::Write(c.*member); }};
}

// A number that may not fall below 0.
template <class T, class M, class Owner>
requires std::is_base_of_v<Owner, T> Field<T> NotNegative(M Owner::*member, std::string key) {
    return Checked<T>(
        member, std::move(key), [](M v) { return v >= M(0); }, "expected 0 or more");
}

// A field behind a getter and a setter: the setter always runs, with the read value or,
// where the key is missing, the getter's.
template <class T, class Get, class Set>
Field<T> Property(std::string key, Get get, Set set) {
    return {key,
            [key, get, set](T& c, const FieldReader& r) {
                auto v = std::invoke(get, c);
                fields::Read(r, key.c_str(), v);
                std::invoke(set, c, v);
            },
            [key, get](const T& c, Json& out) { out[key] = fields::Write(std::invoke(get, c)); }};
}

template <class T>
class Fields {
  public:
    // Pairs of (member pointer, key) and Field entries, in reading order.
    template <class... Entries>
    requires(!(sizeof...(Entries) == 1 && (std::is_same_v<std::remove_cvref_t<Entries>, Fields> &&
                                           ...))) explicit Fields(Entries&&... entries) {
        Add(std::forward<Entries>(entries)...);
    }

    // Runs after every field is read: checks across fields, values derived from them.
    Fields&& Then(std::function<void(T&, const FieldReader&)> step) && {
        then_ = std::move(step);
        return std::move(*this);
    }

    void Read(T& c, const FieldReader& r) const {
        for (const Field<T>& f : list_) {
            r.Known(f.key.c_str());  // declared, so known even where its reader skips it
            f.read(c, r);
        }
        if (then_) then_(c, r);
    }
    void operator()(T& c, const FieldReader& r) const { Read(c, r); }

    // The component's fields as a data-file entry would hold them ("type" aside).
    [[nodiscard]] Json Write(const T& c) const {
        Json out = Json::object();
        for (const Field<T>& f : list_) {
            if (f.write) f.write(c, out);
        }
        return out;
    }

    [[nodiscard]] std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        for (const Field<T>& f : list_) keys.push_back(f.key);
        return keys;
    }

    [[nodiscard]] const std::vector<Field<T>>& list() const { return list_; }

  private:
    void Add() {}
    template <class M, class Owner, class... Rest>
    requires std::is_base_of_v<Owner, T>
    void Add(M Owner::*member, const char* key, Rest&&... rest) {
        std::string k = key;
        list_.push_back(
            {k, [member, k](T& c, const FieldReader& r) { fields::Read(r, k.c_str(), c.*member); },
             [member, k](const T& c, Json& out) { out[k] = fields::Write(c.*member); }});
        Add(std::forward<Rest>(rest)...);
    }
    // The fields of a base type, read first (as the list places them).
    template <class Base, class... Rest>
    requires(std::is_base_of_v<Base, T> &&
             !std::is_same_v<Base, T>) void Add(const Fields<Base>& base, Rest&&... rest) {
        for (const Field<Base>& f : base.list()) {
            list_.push_back({f.key, [read = f.read](T& c, const FieldReader& r) { read(c, r); },
                             f.write
                                 ? std::function<void(const T&, Json&)>(
                                       [write = f.write](const T& c, Json& out) { write(c, out); })
                                 : nullptr});
        }
        Add(std::forward<Rest>(rest)...);
    }
    template <class... Rest>
    void Add(Field<T> field, Rest&&... rest) {
        list_.push_back(std::move(field));
        Add(std::forward<Rest>(rest)...);
    }

    std::vector<Field<T>> list_;
    std::function<void(T&, const FieldReader&)> then_;
};

}  // namespace vel
