// GameIcons: one drawing per icon on the painter's 100 x 100 grid, cached by name.
#include "game/state/GameIcons.hpp"

#include "game/state/IconPainter.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <utility>

namespace vel::GameIcons {

namespace {

using V = glm::vec2;
using P = IconPainter::Paint;
using Draw = void (*)(IconPainter&);

const glm::vec4 kInk = IconRgb(0x1b1436);  // the dark rim every icon wears
const glm::vec4 kWhite = IconRgb(0xffffff);

// A two-stop paint from two 0xRRGGBB values. Cover stretches it over the box each shape hands in,
// so the same Shade runs fast on a small circle and slowly on a tall box.
P Shade(uint32_t top, uint32_t bottom) {
    return P(IconRgb(top), IconRgb(bottom));
}

// Vertices of a star, outer and inner radius in turn, ready for Polygon. The first one sits at -90
// degrees, which is straight up because y grows downwards. With five points the step is 36
// degrees: outer at -90, inner at -54, outer at -18, and so on for ten vertices.
std::vector<V> StarPoints(V c, float outer, float inner, int points = 5) {
    std::vector<V> pts;
    for (int i = 0; i < points * 2; ++i) {
        const float a = glm::radians(-90.0f + 180.0f * static_cast<float>(i) / points);
        const float r = i % 2 == 0 ? outer : inner;
        pts.emplace_back(c.x + r * std::cos(a), c.y + r * std::sin(a));
    }
    return pts;
}

// Points along an arc with both ends included, so `steps` segments give steps + 1 points. Angles
// grow clockwise on screen. `steps` must be above zero, since it is the divisor.
std::vector<V> ArcPoints(V c, float r, float fromDeg, float toDeg, int steps) {
    std::vector<V> pts;
    for (int i = 0; i <= steps; ++i) {
        const float a = glm::radians(fromDeg + (toDeg - fromDeg) * static_cast<float>(i) / steps);
        pts.emplace_back(c.x + r * std::cos(a), c.y + r * std::sin(a));
    }
    return pts;
}

// --- power-ups ---------------------------------------------------------------------------

void Hoverboard(IconPainter& p) {
    // A negative angle turns counter-clockwise, so the right end of the board rises. The rotation
    // stays for every shape that follows; it needs no reset because Get gives each drawing its own
    // painter.
    p.SetRotation(-20.0f);
    p.Circle({28, 72}, 7, Shade(0xbffcff, 0x3fd8ff));
    p.Circle({72, 72}, 7, Shade(0xbffcff, 0x3fd8ff));
    p.Box({8, 42}, {92, 62}, 10, Shade(0xff7fcf, 0xc81e86));
    p.Line({22, 52}, {78, 52}, 5, IconRgb(0xffe14d), false);
}

void Sneakers(IconPainter& p) {
    // The wings go first so that the shoe hides their inner ends: they stop at x = 24, while the
    // body's back edge is at x = 20.
    const P wing = Shade(0xffffff, 0xfff0a0);
    p.Line({24, 38}, {6, 26}, 6, wing);
    p.Line({24, 47}, {3, 43}, 6, wing);
    p.Line({24, 56}, {7, 60}, 6, wing);
    p.Polygon({{20, 28}, {44, 28}, {50, 44}, {78, 52}, {92, 62}, {92, 72}, {20, 72}},
              Shade(0x8dff70, 0x18a63a));
    p.Box({16, 68}, {96, 82}, 6, Shade(0xffffff, 0xcfd3e6));
    const glm::vec4 lace = IconRgb(0xffffff, 0.95f);
    p.Line({40, 42}, {50, 36}, 4, lace, false);
    p.Line({48, 50}, {58, 44}, 4, lace, false);
    p.Line({58, 55}, {67, 49}, 4, lace, false);
}

void Magnet(IconPainter& p) {
    // One Fill for arc and legs, so the rim runs round the joined shape and not across the joints.
    p.Fill(
        [](V q) {
            // A band around radius 26, 10 to each side, so radii 16 to 36; max with 50 - q.y
            // removes whatever lies above y = 50 and leaves the lower half.
            const float arc =
                std::max(std::abs(glm::length(q - V(50, 50)) - 26.0f) - 10.0f, 50.0f - q.y);
            // The legs match the band's ends: 50 - 36 = 14 and 50 - 16 = 34. They run to y = 51,
            // one unit past the cut, so no seam shows.
            const float left = IconPainter::BoxDistance(q, {14, 24}, {34, 51}, 0);
            const float right = IconPainter::BoxDistance(q, {66, 24}, {86, 51}, 0);
            return std::min(arc, std::min(left, right));
        },
        {14, 20}, {86, 88}, Shade(0xff6b6b, 0xc4162a));
    p.Box({14, 12}, {34, 30}, 2, Shade(0xffffff, 0xaab6c8));
    p.Box({66, 12}, {86, 30}, 2, Shade(0xffffff, 0xaab6c8));
}

void Rocket(IconPainter& p) {
    // Drawn upright and turned as a whole, nose to the upper right. Flame and fins come before the
    // hull, which is 28 wide (x from 36 to 64) and so covers the fins' inner edges at x = 38 and
    // 62.
    p.SetRotation(45.0f);
    p.Polygon({{39, 68}, {61, 68}, {50, 97}}, Shade(0xffe14d, 0xff5a00));
    p.Polygon({{44, 68}, {56, 68}, {50, 86}}, IconRgb(0xfff6b0), false);
    const P fin = Shade(0xff5757, 0xb01c28);
    p.Polygon({{38, 48}, {22, 74}, {38, 68}}, fin);
    p.Polygon({{62, 48}, {78, 74}, {62, 68}}, fin);
    p.Line({50, 22}, {50, 64}, 28, Shade(0xffffff, 0xa9b4ca));
    // The nose is the hull's own capsule cut off below y = 28, so both outlines agree exactly. It
    // has no rim because the hull's rim already surrounds it.
    p.Fill(
        [](V q) {
            return std::max(IconPainter::LineDistance(q, {50, 22}, {50, 64}, 28), q.y - 28.0f);
        },
        {36, 4}, {64, 30}, Shade(0xff6060, 0xd0202c), false);
    p.Circle({50, 44}, 7, Shade(0x8fe4ff, 0x2466d6));
}

void Multiplier(IconPainter& p) {
    p.Circle({50, 50}, 43, Shade(0xffe870, 0xf09a18));
    p.Ring({50, 50}, 36, 3, IconRgb(0xb86a00, 0.55f), false);
    p.Line({20, 40}, {40, 64}, 9, kWhite);
    p.Line({40, 40}, {20, 64}, 9, kWhite);
    // The digit 2 as one stroke: the arc starts at the left near (55, 37), passes over the top at
    // 270 degrees and ends at 390, which is 30 degrees, near (75, 47). The two added points bring
    // it down to the left foot and along the base.
    std::vector<V> two = ArcPoints({65, 41}, 11, 200, 390, 12);
    two.push_back({53, 65});
    two.push_back({79, 65});
    p.Stroke(two, 9, kWhite);
}

void Cable(IconPainter& p) {
    // The wire falls from y = 20 to y = 46 across 92 units, so at x = 50 it is at y = 33, just
    // where the wheel is centred. Moving either end means moving the wheel and the hanger too.
    p.Line({4, 20}, {96, 46}, 5, IconRgb(0x59657a));
    p.Line({50, 34}, {50, 62}, 5, Shade(0xe2e8f0, 0x9aa6b8));
    p.Circle({50, 33}, 10, Shade(0xffb24d, 0xe0620a));
    p.Circle({50, 33}, 3.5f, kInk, false);
    p.Line({32, 66}, {68, 66}, 10, Shade(0x6cb8ff, 0x1f58d0));
    p.Line({40, 72}, {40, 88}, 6, Shade(0x6cb8ff, 0x1f58d0));
    p.Line({60, 72}, {60, 88}, 6, Shade(0x6cb8ff, 0x1f58d0));
}

// --- rewards and boosters ----------------------------------------------------------------

void Coin(IconPainter& p) {
    p.Circle({50, 50}, 41, Shade(0xffea6a, 0xe0960e));
    p.Ring({50, 50}, 32, 4, IconRgb(0xb06800, 0.55f), false);
    // The centre is 2 below the disc's because a five-pointed star reaches its full radius upwards
    // but only about 0.81 of it downwards: 52 - 20 = 32 and 52 + 16 = 68, which is even around 50.
    p.Polygon(StarPoints({50, 52}, 20, 9), IconRgb(0xfff6c8), false);
}

void Key(IconPainter& p) {
    p.SetRotation(-35.0f);
    // Bow, shaft and two teeth as one union with one rim. The bow is a band from radius 7 to 19
    // around x = 26, so its right side spans x = 33 to 45; the shaft starts at 38, inside that
    // band, and leaves the hole open.
    p.Fill(
        [](V q) {
            const float head = std::abs(glm::length(q - V(26, 50)) - 13.0f) - 6.0f;
            float d = std::min(head, IconPainter::BoxDistance(q, {38, 45}, {92, 55}, 2));
            d = std::min(d, IconPainter::BoxDistance(q, {70, 54}, {78, 68}, 1));
            return std::min(d, IconPainter::BoxDistance(q, {83, 54}, {91, 64}, 1));
        },
        {6, 30}, {92, 70}, Shade(0x8ef4ff, 0x168fd0));
}

void HeadStart(IconPainter& p) {
    p.Circle({50, 50}, 43, Shade(0xff9c4a, 0xe23a16));
    p.Stroke({{28, 50}, {50, 29}, {72, 50}}, 11, kWhite, false);
    p.Stroke({{28, 73}, {50, 52}, {72, 73}}, 11, kWhite, false);
}

void ScoreBooster(IconPainter& p) {
    p.Circle({50, 52}, 42, Shade(0xcf8cff, 0x7026d2));
    p.Polygon(StarPoints({48, 56}, 25, 11), Shade(0xffffff, 0xffe3a0), false);
    p.Line({80, 8}, {80, 32}, 8, IconRgb(0xffe14d));
    p.Line({68, 20}, {92, 20}, 8, IconRgb(0xffe14d));
    // The upright bar is painted again without a rim, because the crossing bar's rim has just
    // drawn dark edges over it. Without this the plus would look like two stacked bars.
    p.Line({80, 8}, {80, 32}, 8, IconRgb(0xffe14d), false);
}

void Avatar(IconPainter& p) {
    p.Circle({50, 50}, 45, Shade(0xd8e2f4, 0x8c9cc0));
    const P figure = Shade(0x66779c, 0x3a4868);
    p.Circle({50, 40}, 16, figure, false);
    // Shoulders: a large circle whose top is at y = 60, intersected (max) with the background
    // disc. The second circle must keep the disc's centre and radius, or the figure spills over
    // the edge or leaves a gap.
    p.Fill(
        [](V q) {
            return std::max(IconPainter::CircleDistance(q, {50, 98}, 38),
                            IconPainter::CircleDistance(q, {50, 50}, 45));
        },
        {12, 60}, {88, 96}, figure, false);
}

void Gift(IconPainter& p) {
    const P ribbon = Shade(0xfff07a, 0xf0b020);
    // Both loops are one union, so no rim separates them where they meet. Box and lid follow and
    // cover their lower part, and the ribbon comes last to cross both.
    p.Fill(
        [](V q) {
            return std::min(IconPainter::CircleDistance(q, {36, 26}, 12),
                            IconPainter::CircleDistance(q, {64, 26}, 12));
        },
        {24, 14}, {76, 38}, ribbon);
    p.Box({14, 48}, {86, 92}, 5, Shade(0xff6b8a, 0xd21e4e));
    p.Box({8, 34}, {92, 52}, 5, Shade(0xff8aa4, 0xe23a62));
    p.Box({43, 34}, {57, 92}, 0, ribbon, false);
}

void Pointer(IconPainter& p) {
    p.SetRotation(-30.0f);
    p.Polygon({{50, 6}, {80, 46}, {60, 46}, {60, 94}, {40, 94}, {40, 46}, {20, 46}},
              Shade(0xffffff, 0xd6dcf0));
}

// --- mission items -----------------------------------------------------------------------

void Star(IconPainter& p) {
    p.Polygon(StarPoints({50, 54}, 46, 20), Shade(0xfff27a, 0xffa800));
}

void Heart(IconPainter& p) {
    // Two lobes and a triangle joined by min. The lobes overlap between x = 47 and 53, which makes
    // the notch at the top.
    p.Fill(
        [](V q) {
            float d = std::min(IconPainter::CircleDistance(q, {32, 38}, 21),
                               IconPainter::CircleDistance(q, {68, 38}, 21));
            return std::min(d, IconPainter::PolygonDistance(q, {{14, 46}, {86, 46}, {50, 88}}));
        },
        {10, 16}, {90, 90}, Shade(0xff8aa8, 0xdc1e4a));
    p.Circle({30, 33}, 6, IconRgb(0xffffff, 0.8f), false);
}

void Gem(IconPainter& p) {
    p.Polygon({{28, 18}, {72, 18}, {93, 42}, {50, 90}, {7, 42}}, Shade(0xa8f8ff, 0x1f9fe0));
    const glm::vec4 facet = IconRgb(0xffffff, 0.7f);
    // The facets are translucent. A Stroke blends its whole path once, so its own corners stay
    // even; the white only gets denser where separate calls cross.
    p.Line({9, 42}, {91, 42}, 3, facet, false);
    p.Stroke({{28, 19}, {38, 42}, {50, 19}, {62, 42}, {72, 19}}, 3, facet, false);
    p.Stroke({{38, 42}, {50, 86}, {62, 42}}, 3, facet, false);
}

void Crown(IconPainter& p) {
    p.Polygon({{12, 74}, {10, 34}, {31, 54}, {50, 24}, {69, 54}, {90, 34}, {88, 74}},
              Shade(0xffe870, 0xf0a018));
    // The band hides the body's lower edge, and the jewels come after the body so that they sit on
    // top of its three tips.
    p.Box({10, 70}, {90, 86}, 3, Shade(0xf4b030, 0xc47a0a));
    p.Circle({10, 32}, 6, IconRgb(0xff4d6a));
    p.Circle({50, 21}, 7, IconRgb(0x4dc8ff));
    p.Circle({90, 32}, 6, IconRgb(0xff4d6a));
    p.Circle({50, 78}, 4.5f, IconRgb(0x4dff8a), false);
}

void Bolt(IconPainter& p) {
    // A concave outline works here because PolygonDistance decides inside or outside by counting
    // crossings, not by assuming a convex shape.
    p.Polygon({{62, 4}, {20, 56}, {46, 56}, {34, 96}, {80, 40}, {54, 40}, {70, 4}},
              Shade(0xfff27a, 0xff8a00));
}

void Clover(IconPainter& p) {
    // A stem and four leaves of radius 18, each centred 21 from (50, 48). Neighbouring leaves
    // overlap, but a gap of 21 - 18 = 3 units stays open in the middle.
    p.Fill(
        [](V q) {
            float d = IconPainter::LineDistance(q, {50, 58}, {64, 94}, 7);
            for (V c : {V(50, 27), V(29, 48), V(71, 48), V(50, 69)})
                d = std::min(d, IconPainter::CircleDistance(q, c, 18));
            return d;
        },
        {8, 6}, {92, 98}, Shade(0x9cff78, 0x1c9c36));
    // This dot also covers the gap between the leaves, whose corners lie about 4.7 from the
    // centre. A radius much below 5 would let the dark rim colour show through.
    p.Circle({50, 48}, 5, IconRgb(0xeaffd0, 0.9f), false);
}

void Moon(IconPainter& p) {
    // A crescent: one disc with a second cut out of it, as max(a, -b). The star is painted later,
    // so its rim stands out against the crescent.
    p.Fill(
        [](V q) {
            return std::max(IconPainter::CircleDistance(q, {46, 52}, 40),
                            -IconPainter::CircleDistance(q, {66, 38}, 31));
        },
        {6, 12}, {86, 92}, Shade(0xc8b8ff, 0x5a3cf0));
    p.Polygon(StarPoints({74, 72}, 11, 5), IconRgb(0xfff27a));
}

// --- page controls ------------------------------------------------------------------------

void Settings(IconPainter& p) {
    p.Fill(
        [](V q) {
            // A gear: a disc with eight square teeth, a hole in the middle.
            const V d = q - V(50, 50);
            const float r = glm::length(d);
            const float a = std::atan2(d.y, d.x);
            const float step = 2.0f * std::numbers::pi_v<float> / 8.0f;
            // The nearest multiple of 45 degrees. Turning the point back by it folds all eight
            // teeth onto the one at angle 0: a point at 100 degrees gets k = 90 and is tested at
            // 10 degrees.
            const float k = std::round(a / step) * step;
            const V local(std::cos(-k) * d.x - std::sin(-k) * d.y,
                          std::sin(-k) * d.x + std::cos(-k) * d.y);
            // The tooth spans 24 to 42 units from the centre. It starts well inside the body's
            // radius of 32, so the two join without a seam.
            const float tooth = IconPainter::BoxDistance(local + V(50, 50), {74, 40}, {92, 60}, 3);
            const float body = r - 32.0f;
            // The hole is cut after the union, so it goes through body and teeth alike.
            return std::max(std::min(body, tooth), 13.0f - r);
        },
        {6, 6}, {94, 94}, Shade(0xf4f6ff, 0xb4bcd8));
}

void Share(IconPainter& p) {
    const P dot = Shade(0xffffff, 0xd6dcf0);
    // The links are painted before the dots, which then cover their ends.
    p.Line({28, 50}, {72, 24}, 9, dot);
    p.Line({28, 50}, {72, 76}, 9, dot);
    p.Circle({26, 50}, 15, dot);
    p.Circle({74, 23}, 15, dot);
    p.Circle({74, 77}, 15, dot);
}

void Pause(IconPainter& p) {
    const P bar = Shade(0xffffff, 0xd6dcf0);
    p.Box({24, 16}, {43, 84}, 6, bar);
    p.Box({57, 16}, {76, 84}, 6, bar);
}

void Play(IconPainter& p) {
    p.Polygon({{28, 14}, {86, 50}, {28, 86}}, Shade(0xffffff, 0xd6dcf0));
}

void Home(IconPainter& p) {
    p.Polygon({{50, 10}, {92, 48}, {80, 48}, {80, 88}, {20, 88}, {20, 48}, {8, 48}},
              Shade(0xffffff, 0xd6dcf0));
    p.Box({42, 60}, {58, 88}, 3, IconRgb(0x3a4868), false);
}

void MysteryBox(IconPainter& p) {
    p.Box({12, 34}, {88, 92}, 8, Shade(0xb77cff, 0x5a22c8));
    p.Box({6, 22}, {94, 42}, 7, Shade(0xd4a8ff, 0x7a3ae0));
    p.Box({44, 22}, {56, 92}, 0, Shade(0xfff07a, 0xf0b020), false);
    // The question mark's hook and stem are one path, outlined so that it stays readable on the
    // light ribbon behind it.
    p.Stroke({{36, 56}, {40, 48}, {50, 45}, {60, 49}, {60, 58}, {50, 63}, {50, 70}}, 7, kWhite,
             true);
    p.Circle({50, 81}, 5, kWhite);
}

void Trophy(IconPainter& p) {
    const P gold = Shade(0xfff27a, 0xe0960e);
    // The handles are full rings; the cup painted after them hides their inner parts and leaves
    // the outer curves.
    p.Ring({22, 38}, 13, 6, gold);
    p.Ring({78, 38}, 13, 6, gold);
    // A circle flattened at both ends: cut at y = 60 for the foot and at y = 12 for the open top.
    p.Fill(
        [](V q) {
            const float cup = std::max(IconPainter::CircleDistance(q, {50, 30}, 32), q.y - 60.0f);
            return std::max(cup, 12.0f - q.y);
        },
        {18, 12}, {82, 62}, gold);
    p.Box({44, 58}, {56, 76}, 0, gold);
    p.Box({28, 74}, {72, 88}, 4, Shade(0xd98a2b, 0x9c5410));
}

void Flag(IconPainter& p) {
    p.Box({16, 8}, {26, 94}, 4, Shade(0xe8ecf8, 0x9aa4c0));
    p.Fill(
        [](V q) {
            // A cloth that waves: its top and foot follow one sine.
            const float wave = 5.0f * std::sin((q.x - 26.0f) * 0.11f);
            // Top and foot share the wave, so the cloth is 40 high at every x. The sine is zero at
            // x = 26, the pole's right edge. The wave adds at most 5 either way, hence a box from
            // 6 to 58.
            const float top = 12.0f + wave, foot = 52.0f + wave;
            return std::max({top - q.y, q.y - foot, 24.0f - q.x, q.x - 90.0f});
        },
        {24, 6}, {90, 58}, Shade(0xff6b6b, 0xc4162a));
}

void Race(IconPainter& p) {
    // Two crossed chequered flags on a bright disc.
    p.Circle({50, 52}, 44, Shade(0x7fe0ff, 0x2a7ae0));
    // Side -1 leans its pole to the left and hangs the cloth on the right of it, side 1 mirrors
    // that, so both cloths point to the middle. The second flag is painted over the first.
    for (float side : {-1.0f, 1.0f}) {
        p.SetRotation(side * 22.0f);
        p.Box({46, 8}, {54, 96}, 3, Shade(0xe8ecf8, 0x9aa4c0));
        const float x0 = side < 0 ? 54.0f : 14.0f;
        p.Box({x0, 10}, {x0 + 32, 42}, 3, kWhite);
        // Ink squares of 8 units go where r + c is even, 8 of the 16 fields; the white cloth shows
        // in the others.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if ((r + c) % 2 == 0)
                    p.Box({x0 + 8.0f * c, 10.0f + 8.0f * r},
                          {x0 + 8.0f * (c + 1), 18.0f + 8.0f * r}, 0, IconRgb(0x1b1436), false);
    }
    p.SetRotation(0.0f);
}

// The one table behind Get and Names: a new drawing is reachable once it is listed here, and its
// place sets its place in Names. Keep the names distinct, because Get stops at the first match.
const std::vector<std::pair<std::string, Draw>>& Drawings() {
    static const std::vector<std::pair<std::string, Draw>> list = {
        {"hoverboard", Hoverboard},
        {"sneakers", Sneakers},
        {"magnet", Magnet},
        {"rocket", Rocket},
        {"multiplier", Multiplier},
        {"cable", Cable},
        {"coin", Coin},
        {"key", Key},
        {"headStart", HeadStart},
        {"scoreBooster", ScoreBooster},
        {"avatar", Avatar},
        {"gift", Gift},
        {"pointer", Pointer},
        {"star", Star},
        {"heart", Heart},
        {"gem", Gem},
        {"crown", Crown},
        {"bolt", Bolt},
        {"clover", Clover},
        {"moon", Moon},
        {"settings", Settings},
        {"share", Share},
        {"pause", Pause},
        {"play", Play},
        {"home", Home},
        {"mysteryBox", MysteryBox},
        {"trophy", Trophy},
        {"flag", Flag},
        {"race", Race},
    };
    return list;
}

}  // namespace

// Looks in the cache first, then walks the table and draws on a miss. The transparent comparator
// lets a string_view be looked up without building a string. Unknown names are not cached, so each
// such call walks the whole table again. The map has no lock, so calls belong on one thread.
SpritePtr Get(std::string_view name) {
    static std::map<std::string, SpritePtr, std::less<>> drawn;
    if (auto it = drawn.find(name); it != drawn.end()) return it->second;
    for (const auto& [known, draw] : Drawings()) {
        if (known != name) continue;
        IconPainter painter(kPixels);
        // Set before the drawing runs, since the outline only applies to shapes painted
        // afterwards. At 96 pixels, 3.5 units are about 3.4 pixels.
        painter.SetOutline(3.5f, kInk);
        draw(painter);
        SpritePtr sprite = painter.ToSprite("icon:" + known);
        drawn.emplace(known, sprite);
        return sprite;
    }
    return nullptr;
}

const std::vector<std::string>& Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& entry : Drawings()) out.push_back(entry.first);
        return out;
    }();
    return names;
}

}  // namespace vel::GameIcons
