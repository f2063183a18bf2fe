// Pointer dispatch (press, click, hold, drag) and the drawing pass of the UI.
#include "platform/ui/UiSystem.hpp"

#include <cmath>

#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/input/Input.hpp"
#include "platform/render/UiRenderer.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/PointerHandler.hpp"
#include "platform/ui/Tween.hpp"
#include "platform/ui/detail/UiTree.hpp"

#include <algorithm>
#include <cassert>

namespace vel {
namespace {

// Turns pointer input into press, click, hold and drag events and draws the canvases as batches of
// triangles. Both passes walk the UI through detail::WalkUi, so the last raycast target drawn at a
// point is the one hit. A press stores its handlers and the canvas fit in the system, later frames
// work from these until the release, and ResetPress then clears the handlers. BeginFrame steps
// tweens, pointer and focus in that order, while Render only reads the tree and records the
// frame's statistics.
UiSystem* g_instance = nullptr;

// A press that moves this far (canvas units) becomes a drag.
constexpr float kDragThreshold = 8.0f;

struct Hit {
    GameObject* object = nullptr;
    detail::UiNode node;
};

// Uses the same tests as Ui::Raycast but returns the node as well, because a press needs the
// canvas fit. With no hit the object is null.
Hit RaycastNode(glm::vec2 screen) {
    Hit top;
    detail::WalkUi([&](const detail::UiNode& n) {
        if (!n.raycasts) return;
        const glm::vec2 p = n.fit.ScreenToCanvas(screen);
        if (n.clipped &&
            (p.x < n.clipMin.x || p.y < n.clipMin.y || p.x > n.clipMax.x || p.y > n.clipMax.y)) {
            return;
        }
        bool target = false;
        for (Graphic* g : n.object->GetComponents<Graphic>()) {
            if (g->raycastTarget && g->isActiveAndEnabled()) target = true;
        }
        if (target && n.placement.ContainsCanvasPoint(p)) top = {n.object, n};
    });
    return top;
}

// The nearest component at or above `o` (up to its canvas) that takes presses / drags.
template <class Pred>
std::pair<Component*, PointerHandler*> FindHandler(GameObject* o, Pred wants) {
    for (; o; o = o->parent()) {
        for (auto& c : o->components()) {
            auto* h = dynamic_cast<PointerHandler*>(c.get());
            if (h && c->isActiveAndEnabled() && wants(*h)) return {c.get(), h};
        }
        // Tested after the canvas's own components, so a handler on the canvas still counts, but
        // nothing above it does.
        if (o->GetComponent<Canvas>()) break;
    }
    return {nullptr, nullptr};
}

bool IsAncestorOrSelf(const GameObject* maybeParent, const GameObject* o) {
    for (; o; o = o->parent()) {
        if (o == maybeParent) return true;
    }
    return false;
}

// Clips a triangle to an axis-aligned rect (screen pixels); appends the result as a fan.
void ClipTriangle(const UiVertex* tri, glm::vec2 lo, glm::vec2 hi, std::vector<UiVertex>& out) {
    std::vector<UiVertex> poly(tri, tri + 3), next;
    auto lerp = [](const UiVertex& a, const UiVertex& b, float t) {
        UiVertex v;
        v.position = a.position + (b.position - a.position) * t;
        v.uv = a.uv + (b.uv - a.uv) * t;
        // Blended as floats, because the difference of two unsigned bytes would wrap when a
        // channel of b is below that of a.
        v.color = glm::u8vec4(glm::vec4(a.color) + (glm::vec4(b.color) - glm::vec4(a.color)) * t);
        return v;
    };
    // One pass per bound, each cutting what the last one left: edges 0 and 1 are the low and high
    // x, 2 and 3 the low and high y.
    for (int edge = 0; edge < 4 && !poly.empty(); ++edge) {
        const int axis = edge / 2;
        const bool low = edge % 2 == 0;
        const float bound = low ? lo[axis] : hi[axis];
        auto inside = [&](const UiVertex& v) {
            return low ? v.position[axis] >= bound : v.position[axis] <= bound;
        };
        next.clear();
        for (size_t i = 0; i < poly.size(); ++i) {
            const UiVertex& a = poly[i];
            const UiVertex& b = poly[(i + 1) % poly.size()];
            const bool ina = inside(a), inb = inside(b);
            if (ina) next.push_back(a);
            if (ina != inb) {
                // The two ends lie on different sides of the bound, so the divisor is not zero.
                // From x 10 to x 30 with a bound of 15, t is 5 / 20 = 0.25.
                const float t = (bound - a.position[axis]) / (b.position[axis] - a.position[axis]);
                next.push_back(lerp(a, b, t));
            }
        }
        poly.swap(next);
    }
    // A polygon of n points gives n - 2 triangles; fewer than three points give none.
    for (size_t i = 1; i + 1 < poly.size(); ++i) {
        out.push_back(poly[0]);
        out.push_back(poly[i]);
        out.push_back(poly[i + 1]);
    }
}

}  // namespace

bool UiSystem::Target::alive() const {
    if (!component) return false;
    GameObject* o = &component->gameObject();
    if (!GameObject::IsAlive(o)) return false;
    for (auto& c : o->components()) {
        if (c.get() == component) return component->isActiveAndEnabled();
    }
    return false;
}

UiSystem::UiSystem() {
    assert(!g_instance && "only one UiSystem may exist at a time");
    g_instance = this;
}

UiSystem::~UiSystem() {
    // Where asserts are compiled out, a later system may have taken the pointer, and this one must
    // not clear it.
    if (g_instance == this) g_instance = nullptr;
}

UiSystem* UiSystem::instance() {
    return g_instance;
}

// Drops the press without telling the handlers: no OnPointerUp or OnEndDrag is sent from here.
void UiSystem::ResetPress() {
    press_ = drag_ = {};
    pressing_ = dragging_ = eligibleForClick_ = false;
}

void UiSystem::OnSceneUnloaded() {
    ResetPress();
    focus_.Reset();
}

void UiSystem::BeginFrame() {
    // Tweens go first, so the hit tests that follow see what they change this frame.
    Tween::Step(Time::deltaTime(), Time::unscaledDeltaTime());
    DispatchPointer();
    focus_.Step();
}

void UiSystem::DispatchPointer() {
    const glm::vec2 screen = Input::pointerPosition();
    auto event = [&](GameObject* hit) {
        PointerEventData e;
        e.screenPosition = screen;
        // Uses the fit stored at the press, so one gesture keeps one coordinate system even over
        // another canvas. With scale 2 and offset (100, 0), the pixel (300, 50) becomes (100, 25).
        e.position = (screen - fitOffset_) / fitScale_;
        e.pressPosition = pressCanvas_;
        e.delta = e.position - lastCanvas_;
        e.hit = hit;
        return e;
    };

    if (Input::GetPointerDown()) {
        ResetPress();
        const Hit hit = RaycastNode(screen);
        // Press and drag are looked up apart, so a button in a list can take the press while the
        // list takes the drag.
        auto [pc, ph] = FindHandler(hit.object, [](PointerHandler& h) { return h.WantsPress(); });
        auto [dc, dh] = FindHandler(hit.object, [](PointerHandler& h) { return h.WantsDrag(); });
        // A press anywhere else ends text entry.
        if (InputField* f = InputField::focused(); f && pc != f) f->OnDeselect();
        // A press on nothing leaves pressing_ false, so movement and release are ignored until the
        // next press.
        if (!hit.object) return;
        fitScale_ = hit.node.fit.scale;
        fitOffset_ = hit.node.fit.offset;
        pressCanvas_ = lastCanvas_ = hit.node.fit.ScreenToCanvas(screen);
        press_ = {pc, ph};
        drag_ = {dc, dh};
        pressing_ = true;
        eligibleForClick_ = pc != nullptr;
        if (press_.alive()) press_.handler->OnPointerDown(event(hit.object));
    }
    if (!pressing_) return;

    // Movement first, also on the release frame: the last moves before a release
    // arrive with it.
    if (Input::GetPointer() || Input::GetPointerUp()) {
        const glm::vec2 p = (screen - fitOffset_) / fitScale_;
        // Measured from the press point, and strictly more than the threshold: a move of (6, 6) is
        // about 8.5 units long and starts a drag, (8, 0) does not.
        if (!dragging_ && drag_.alive() && glm::length(p - pressCanvas_) > kDragThreshold) {
            dragging_ = true;
            drag_.handler->OnBeginDrag(event(nullptr));
            // A drag taken by a list cancels the click of the button it began on.
            if (drag_.component != press_.component) eligibleForClick_ = false;
        }
        if (dragging_ && drag_.alive() && p != lastCanvas_) drag_.handler->OnDrag(event(nullptr));
        if (Input::GetPointer() && press_.alive()) press_.handler->OnPointerHeld(event(nullptr));
        // On the release frame this leaves a delta of zero for the up, click and end-drag events;
        // a running drag has already had the movement through OnDrag.
        lastCanvas_ = p;
    }

    if (Input::GetPointerUp()) {
        const Hit hit = RaycastNode(screen);
        if (press_.alive()) {
            const PointerEventData e = event(hit.object);
            press_.handler->OnPointerUp(e);
            // OnPointerUp may have disabled the handler, so it is asked again. The release must
            // land on the pressed object or something below it, such as a button's label.
            if (eligibleForClick_ && press_.alive() && hit.object &&
                IsAncestorOrSelf(&press_.component->gameObject(), hit.object)) {
                press_.handler->OnPointerClick(e);
            }
        }
        if (dragging_ && drag_.alive()) drag_.handler->OnEndDrag(event(hit.object));
        ResetPress();
    }
}

void UiSystem::Render() {
    // Cleared before the early return, so lastFrame() shows zeros when no triangles are built.
    stats_ = {};
    if (!submitVertices) return;
    UiMesh mesh;
    std::vector<UiVertex> batch;
    const Texture* batchTexture = nullptr;
    bool batchAlpha = false;
    auto flush = [&] {
        if (batch.empty()) return;
        UiRenderer::Submit(batch.data(), batch.size(), batchTexture, batchAlpha);
        stats_.vertices += batch.size();
        ++stats_.submits;
        batch.clear();
    };
    detail::WalkUi([&](const detail::UiNode& n) {
        for (Graphic* g : n.object->GetComponents<Graphic>()) {
            if (!g->isActiveAndEnabled()) continue;
            mesh.parts.clear();
            g->Populate(mesh, n.placement, n.fit.scale);
            if (mesh.parts.empty()) continue;
            ++stats_.graphics;
            const std::vector<MeshEffect*> effects = n.object->GetComponents<MeshEffect>();
            const glm::vec4 mul = g->tint * glm::vec4(1, 1, 1, n.alpha);
            for (UiMesh::Part& part : mesh.parts) {
                if (part.vertices.empty()) continue;
                // Effects and then the hook work on the element's own coordinates, before the turn
                // and the move to pixels below.
                for (MeshEffect* fx : effects) {
                    if (fx->isActiveAndEnabled()) fx->ModifyMesh(part.vertices, n.placement);
                }
                if (g->vertexHook) g->vertexHook(part.vertices, n.placement);
                // An element turned about its own z axis (arrows, spinners) turns about its
                // pivot; turns of its parents are not passed down.
                const glm::quat q = n.object->transform().localRotation();
                // The absolute value is taken because q and -q are the same turn. w is the cosine
                // of half the angle, so turns below about half a degree are drawn as none.
                const bool turned = std::fabs(q.w) < 0.99999f;
                const float angle = turned ? glm::radians(n.object->transform().localEulerAngles().z) : 0.0f;
                const float ca = std::cos(angle), sa = std::sin(angle);
                for (UiVertex& v : part.vertices) {
                    if (turned) {
                        const glm::vec2 d = v.position - n.placement.pivotPoint;
                        v.position = n.placement.pivotPoint + glm::vec2(d.x * ca - d.y * sa, d.x * sa + d.y * ca);
                    }
                    v.position = n.fit.CanvasToScreen(n.placement.ToCanvas(v.position));
                    // Bytes go to 0..1 and back: alpha 200 under a group alpha of 0.5 and a full
                    // tint comes out near 100.
                    v.color = ToColor32(glm::vec4(v.color) / 255.0f * mul);
                }
                if (part.texture != batchTexture || part.alphaTexture != batchAlpha) {
                    // Must run before the stored texture changes, since flush submits with it.
                    // Textures A, A, B, A make three submits; joining all the A parts would break
                    // the drawing order.
                    flush();
                    batchTexture = part.texture;
                    batchAlpha = part.alphaTexture;
                }
                if (!n.clipped) {
                    batch.insert(batch.end(), part.vertices.begin(), part.vertices.end());
                    continue;
                }
                const glm::vec2 lo = n.fit.CanvasToScreen(n.clipMin),
                                hi = n.fit.CanvasToScreen(n.clipMax);
                for (size_t i = 0; i + 2 < part.vertices.size(); i += 3) {
                    ClipTriangle(&part.vertices[i], lo, hi, batch);
                }
            }
        }
    });
    // Sends the last batch and empties it, so that the untextured ring starts on its own.
    flush();
    // The focus ring goes over everything.
    focus_.AppendRing(batch);
    if (!batch.empty()) {
        UiRenderer::Submit(batch.data(), batch.size(), nullptr, false);
        stats_.vertices += batch.size();
        ++stats_.submits;
        batch.clear();
    }
}

}  // namespace vel
