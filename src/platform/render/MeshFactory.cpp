// Procedural meshes built from triangles whose winding is fixed up to face outwards.
#include "platform/render/MeshFactory.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace vel {
namespace {

// Builds vertex and index data for basic shapes. Each shape appends vertices with outward normals
// to a fresh Builder, joins them into triangles, and gets the mesh from Done, which names it and
// computes its bounds. Tri derives the winding from the normals, so shape code may list corners in
// either direction but must supply correct normals. Where two surfaces need different normals or
// uv at one position, separate vertices are stored. Capsules and spheres share Rounded, and smooth
// cones are turned by Lathe.
constexpr float kPi = 3.14159265358979f;

// Collects triangles and makes every one wind so that its geometric normal agrees
// with the vertex normals (the renderer treats that side as the front).
struct Builder {
    MeshPtr mesh = std::make_shared<Mesh>();

    // Appends without looking for duplicates and returns the new vertex's index, which stays valid
    // because the builder removes nothing.
    uint32_t Vertex(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
        mesh->vertices.push_back({p, n, uv});
        return static_cast<uint32_t>(mesh->vertices.size() - 1);
    }
    // The cross product gives the side the triangle faces as listed, and swapping b and c turns it
    // over. For (0,0,0), (1,0,0), (1,0,1) it is (0,-1,0); with three normals of +y the dot product
    // is -3, so the order becomes a, c, b. A triangle of zero area has a zero product and keeps
    // its order.
    void Tri(uint32_t a, uint32_t b, uint32_t c) {
        const auto& v = mesh->vertices;
        glm::vec3 g = glm::cross(v[b].position - v[a].position, v[c].position - v[a].position);
        glm::vec3 n = v[a].normal + v[b].normal + v[c].normal;
        if (glm::dot(g, n) < 0.0f) std::swap(b, c);
        mesh->indices.insert(mesh->indices.end(), {a, b, c});
    }
    // Corners must follow the rim, since the quad is split along the diagonal from a to c. Each
    // half gets its winding checked on its own.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
    // A flat quad from four corners in order around its rim.
    void FlatQuad(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2,
                  const glm::vec3& p3, const glm::vec3& outward) {
        // The length of this product is twice the area of the first half. If that half has
        // collapsed, for example because p0 equals p1, the second half supplies the normal; if
        // both have, no vertices are added.
        glm::vec3 n = glm::cross(p1 - p0, p2 - p0);
        float len = glm::length(n);
        if (len < 1e-9f) n = glm::cross(p2 - p0, p3 - p0), len = glm::length(n);
        if (len < 1e-9f) return;
        n /= len;
        // Only the sign of the dot product matters, so `outward` may have any nonzero length and
        // needs to point only roughly away from the solid. All four corners then share this
        // normal, which gives the flat shading.
        if (glm::dot(n, outward) < 0.0f) n = -n;
        uint32_t a = Vertex(p0, n, {0, 0}), b = Vertex(p1, n, {1, 0});
        uint32_t c = Vertex(p2, n, {1, 1}), d = Vertex(p3, n, {0, 1});
        Quad(a, b, c, d);
    }
    // The bounds stay zero while vertices are being appended, so MarkChanged has to run after the
    // last one.
    MeshPtr Done(const char* name) {
        mesh->name = name;
        mesh->MarkChanged();
        return mesh;
    }
};

// One ring of a surface of revolution around y.
glm::vec3 Around(float angle, float radius, float y) {
    return {std::cos(angle) * radius, y, std::sin(angle) * radius};
}

}  // namespace

MeshPtr MeshFactory::Box(const glm::vec3& size) {
    Builder b;
    glm::vec3 h = size * 0.5f;
    // Each pass makes the two faces across one axis, with four vertices per face so that edges
    // stay sharp: 24 vertices and 12 triangles in total.
    for (int axis = 0; axis < 3; ++axis) {
        for (float s : {-1.0f, 1.0f}) {
            glm::vec3 n(0.0f);
            n[axis] = s;
            // The other two axes follow cyclically, so axis, u and v together cover x, y and z and
            // every component of c gets set. For size (2, 4, 6), axis 0 and s = 1, the corners
            // have x = 1, y = -2 or 2 and z = -3 or 3.
            int u = (axis + 1) % 3, v = (axis + 2) % 3;
            glm::vec3 c[4];
            // Read in pairs, the signs walk around the rim: (-1,-1), (1,-1), (1,1), (-1,1).
            // FlatQuad needs that order.
            const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
            for (int i = 0; i < 4; ++i) {
                c[i][axis] = s * h[axis];
                c[i][u] = su[i] * h[u];
                c[i][v] = sv[i] * h[v];
            }
            b.FlatQuad(c[0], c[1], c[2], c[3], n);
        }
    }
    return b.Done("Box");
}

MeshPtr MeshFactory::RoundedBox(const glm::vec3& size, float radius, int segments) {
    glm::vec3 h = size * 0.5f;
    // Size (2, 1, 4) has a smallest half side of 0.5, so a radius of 0.8 becomes 0.5. A larger
    // radius would make `inner` negative and turn the clamp range in `surface` inside out.
    radius = std::clamp(radius, 0.0f, std::min({h.x, h.y, h.z}));
    segments = std::max(segments, 1);
    // With almost no radius the offset from the inner box vanishes and gives no direction for a
    // normal, so the plain box is used.
    if (radius <= 1e-5f) return Box(size);
    // A grid over each face of a unit cube, each point pushed to the rounded surface:
    // the inner box plus `radius` along the direction from the nearest inner point.
    Builder b;
    glm::vec3 inner = h - glm::vec3(radius);
    const int n = 2 + 2 * segments;  // grid steps per face edge
    auto surface = [&](const glm::vec3& onCube, glm::vec3& normal) {
        glm::vec3 p = onCube * h;  // point on the outer box
        // Clamping finds the nearest point of the inner box. With h = 1 and radius 0.25 on all
        // axes, the cube point (1, 0.875, 0) has its core at (0.75, 0.75, 0) and is pulled to a
        // distance of 0.25 from it. Over the flat part only the face axis differs from the core,
        // so the point stays on the face and the normal is the axis itself.
        glm::vec3 core = glm::clamp(p, -inner, inner);
        glm::vec3 d = p - core;
        float len = glm::length(d);
        normal = len > 1e-6f ? d / len : glm::vec3(0, 1, 0);
        return core + normal * radius;
    };
    // Grid steps along each face edge: `segments` across each bevel, two across the flat.
    std::vector<float> ts;
    for (int i = 0; i <= n; ++i) ts.push_back(-1.0f + 2.0f * float(i) / n);
    for (int axis = 0; axis < 3; ++axis) {
        for (float s : {-1.0f, 1.0f}) {
            int u = (axis + 1) % 3, v = (axis + 2) % 3;
            // Each face has its own grid, so indices are offset by the vertices already stored.
            // Neighbouring faces repeat the positions and normals along their common edge, which
            // keeps the shading continuous there.
            uint32_t base = static_cast<uint32_t>(b.mesh->vertices.size());
            for (int j = 0; j <= n; ++j) {
                for (int i = 0; i <= n; ++i) {
                    glm::vec3 c(0.0f);
                    c[axis] = s;
                    // Map the grid so that the flat part spans the inner box and the
                    // outer steps span the bevel.
                    auto mapT = [&](float t, float half, float in) {
                        // With 2 segments n is 6, k is 2/3 and flatEnd is 1/3. For half = 1 and in
                        // = 0.75 the bevel starts at 0.75: t = 1/3 maps to 0.75, t = 2/3 to 0.875
                        // and t = 1 to 1. Working on the absolute value and restoring the sign
                        // keeps both ends symmetric.
                        float a = std::abs(t);
                        float edge = in / half;  // where the bevel starts on the cube
                        float k = float(segments) / (n / 2.0f);
                        float flatEnd = 1.0f - k;
                        float m = a <= flatEnd ? a / flatEnd * edge
                                               : edge + (a - flatEnd) / k * (1.0f - edge);
                        return t < 0 ? -m : m;
                    };
                    c[u] = mapT(ts[i], h[u], inner[u]);
                    c[v] = mapT(ts[j], h[v], inner[v]);
                    glm::vec3 normal;
                    glm::vec3 p = surface(c, normal);
                    b.Vertex(p, normal, {float(i) / n, float(j) / n});
                }
            }
            for (int j = 0; j < n; ++j) {
                for (int i = 0; i < n; ++i) {
                    // Rows are n + 1 vertices long, so a + n + 1 lies directly above a and a + n +
                    // 2 is diagonal to it.
                    uint32_t a = base + j * (n + 1) + i;
                    b.Quad(a, a + 1, a + n + 2, a + n + 1);
                }
            }
        }
    }
    return b.Done("RoundedBox");
}

MeshPtr MeshFactory::Cylinder(float radius, float height, int sides, bool flat) {
    sides = std::max(sides, 3);
    Builder b;
    float y0 = -height * 0.5f, y1 = height * 0.5f;
    for (int i = 0; i < sides; ++i) {
        float a0 = 2 * kPi * i / sides, a1 = 2 * kPi * (i + 1) / sides;
        glm::vec3 p00 = Around(a0, radius, y0), p10 = Around(a1, radius, y0);
        glm::vec3 p01 = Around(a0, radius, y1), p11 = Around(a1, radius, y1);
        if (flat) {
            // The unit vector at the middle angle of the side tells FlatQuad which way is out.
            b.FlatQuad(p00, p10, p11, p01, Around((a0 + a1) * 0.5f, 1.0f, 0.0f));
        } else {
            glm::vec3 n0 = Around(a0, 1.0f, 0.0f), n1 = Around(a1, 1.0f, 0.0f);
            float u0 = float(i) / sides, u1 = float(i + 1) / sides;
            // C++ leaves the evaluation order of these Vertex calls open, so the numbering of the
            // four vertices may vary, but each returned index still reaches its proper corner. As
            // slices share no vertices, the last one can end at u = 1 while the first starts at 0.
            b.Quad(b.Vertex(p00, n0, {u0, 0}), b.Vertex(p10, n1, {u1, 0}),
                   b.Vertex(p11, n1, {u1, 1}), b.Vertex(p01, n0, {u0, 1}));
        }
    }
    for (float s : {-1.0f, 1.0f}) {
        glm::vec3 n(0, s, 0);
        float y = s * height * 0.5f;
        // Each cap is a fan around its own centre vertex. Rim vertices are added again with the
        // cap's normal, because the side's normals would round off the edge. The uv projects the
        // disc into the unit square, with the centre at 0.5.
        uint32_t centre = b.Vertex({0, y, 0}, n, {0.5f, 0.5f});
        for (int i = 0; i < sides; ++i) {
            float a0 = 2 * kPi * i / sides, a1 = 2 * kPi * (i + 1) / sides;
            glm::vec3 p0 = Around(a0, radius, y), p1 = Around(a1, radius, y);
            b.Tri(centre, b.Vertex(p0, n, {0.5f + p0.x / (2 * radius), 0.5f + p0.z / (2 * radius)}),
                  b.Vertex(p1, n, {0.5f + p1.x / (2 * radius), 0.5f + p1.z / (2 * radius)}));
        }
    }
    return b.Done("Cylinder");
}

namespace {
// A sphere split at its equator with the halves moved apart by `stretch` (capsules).
MeshPtr Rounded(float radius, float stretch, int sides, int ringsPerHalf, const char* name) {
    sides = std::max(sides, 3);
    ringsPerHalf = std::max(ringsPerHalf, 1);
    Builder b;
    // Latitude rows from the south pole to the north pole; the equator row is doubled
    // so the middle band (when stretched) is a straight cylinder.
    struct Row { float lat; float y; };
    std::vector<Row> rows;
    // Both loops include latitude 0, so 3 rings per half give 8 rows, with rows 3 and 4 on the
    // equator. Shifting the halves by half of `stretch` each leaves the normals unchanged.
    for (int r = 0; r <= ringsPerHalf; ++r) {
        rows.push_back({-kPi / 2 + (kPi / 2) * r / ringsPerHalf, -stretch * 0.5f});
    }
    for (int r = 0; r <= ringsPerHalf; ++r) {
        rows.push_back({(kPi / 2) * r / ringsPerHalf, stretch * 0.5f});
    }
    std::vector<uint32_t> grid;
    for (size_t r = 0; r < rows.size(); ++r) {
        // The first column is repeated at the end with u = 1, so a texture closes at the seam
        // instead of running backwards across the last slice.
        for (int i = 0; i <= sides; ++i) {
            float a = 2 * kPi * i / sides;
            glm::vec3 n(std::cos(rows[r].lat) * std::cos(a), std::sin(rows[r].lat),
                        std::cos(rows[r].lat) * std::sin(a));
            glm::vec3 p = n * radius + glm::vec3(0, rows[r].y, 0);
            grid.push_back(b.Vertex(p, n, {float(i) / sides, float(r) / (rows.size() - 1)}));
        }
    }
    const uint32_t w = sides + 1;
    for (size_t r = 0; r + 1 < rows.size(); ++r) {
        // Row `ringsPerHalf` is the lower equator row. Without stretch the band above it has no
        // height, and its triangles would have no area.
        if (stretch <= 0.0f && r == static_cast<size_t>(ringsPerHalf)) continue;  // zero band
        for (int i = 0; i < sides; ++i) {
            uint32_t a = grid[r * w + i], c = grid[(r + 1) * w + i];
            uint32_t a1 = grid[r * w + i + 1], c1 = grid[(r + 1) * w + i + 1];
            // Skip the degenerate triangle at each pole.
            if (r == 0) {
                // In the first band a and a1 both sit at the south pole, so one triangle fills the
                // slice; in the last band c and c1 meet at the north pole in the same way.
                b.Tri(a, c1, c);
            } else if (r + 2 == rows.size()) {
                b.Tri(a, a1, c);
            } else {
                b.Quad(a, a1, c1, c);
            }
        }
    }
    return b.Done(name);
}
}  // namespace

MeshPtr MeshFactory::Capsule(float radius, float height, int sides, int rings) {
    // The two half spheres take up 2 * radius of the height. Height 2 with radius 0.5 leaves a
    // straight part of 1; a height below 2 * radius gives a full sphere, which is then taller than
    // requested.
    return Rounded(radius, std::max(height - 2 * radius, 0.0f), sides, rings, "Capsule");
}

MeshPtr MeshFactory::Sphere(float radius, int sides, int rings) {
    // `rings` counts both halves and the division rounds down, so 8 gives 4 per half and 7 gives
    // 3.
    return Rounded(radius, 0.0f, sides, std::max(rings / 2, 1), "Sphere");
}

MeshPtr MeshFactory::Cone(float radius, float radiusTop, float height, int sides, bool flat) {
    const float h = height * 0.5f;
    // The profile goes from the axis out to the bottom rim, up to the top rim and back to the
    // axis, so its end segments form the caps. With radiusTop 0 the last segment lies on the axis
    // and Lathe skips it.
    if (!flat) return Lathe({{0.0f, -h}, {radius, -h}, {radiusTop, h}, {0.0f, h}}, sides);
    sides = std::max(sides, 3);
    Builder b;
    for (int i = 0; i < sides; ++i) {
        float a0 = 2 * kPi * i / sides, a1 = 2 * kPi * (i + 1) / sides;
        glm::vec3 out = Around((a0 + a1) * 0.5f, 1.0f, 0.0f);
        glm::vec3 p00 = Around(a0, radius, -h), p10 = Around(a1, radius, -h);
        glm::vec3 p01 = Around(a0, radiusTop, h), p11 = Around(a1, radiusTop, h);
        // At a pointed top p01 and p11 coincide, so a single triangle is used, with uv 0.5 at the
        // tip. FlatQuad would add a second triangle without area.
        if (radiusTop <= 1e-6f) {
            glm::vec3 n = glm::normalize(glm::cross(p10 - p00, p01 - p00));
            if (glm::dot(n, out) < 0.0f) n = -n;
            b.Tri(b.Vertex(p00, n, {0, 0}), b.Vertex(p10, n, {1, 0}), b.Vertex(p01, n, {0.5f, 1}));
        } else {
            b.FlatQuad(p00, p10, p11, p01, out);
        }
    }
    for (float s : {-1.0f, 1.0f}) {
        float r = s < 0 ? radius : radiusTop;
        // A pointed end has no disc to close.
        if (r <= 1e-6f) continue;
        glm::vec3 n(0, s, 0);
        uint32_t centre = b.Vertex({0, s * h, 0}, n, {0.5f, 0.5f});
        for (int i = 0; i < sides; ++i) {
            float a0 = 2 * kPi * i / sides, a1 = 2 * kPi * (i + 1) / sides;
            b.Tri(centre, b.Vertex(Around(a0, r, s * h), n, {0, 0}),
                  b.Vertex(Around(a1, r, s * h), n, {1, 0}));
        }
    }
    return b.Done("Cone");
}

MeshPtr MeshFactory::Torus(float radius, float tube, int sides, int tubeSides, float arcDegrees) {
    sides = std::max(sides, 3);
    tubeSides = std::max(tubeSides, 3);
    const float arc = glm::radians(std::clamp(arcDegrees, 1.0f, 360.0f));
    // A full ring needs no caps: its last row of vertices lies on the first and differs in u. Any
    // smaller arc gets two.
    const bool closed = arcDegrees >= 360.0f;
    Builder b;
    // Rows of tube rings along the arc; the tube's own angle runs around each ring.
    auto ring = [&](float a, float t, glm::vec3& normal) {
        // `out` points from the y axis to the tube's middle. The angle t turns the normal from
        // `out` towards +y, so t = 0 is the outer rim and t = pi the inner one.
        glm::vec3 out = Around(a, 1.0f, 0.0f);
        normal = out * std::cos(t) + glm::vec3(0, std::sin(t), 0);
        return out * radius + normal * tube;
    };
    const uint32_t base = static_cast<uint32_t>(b.mesh->vertices.size());
    for (int i = 0; i <= sides; ++i) {
        for (int j = 0; j <= tubeSides; ++j) {
            glm::vec3 n;
            glm::vec3 p = ring(arc * i / sides, 2 * kPi * j / tubeSides, n);
            b.Vertex(p, n, {float(i) / sides, float(j) / tubeSides});
        }
    }
    const uint32_t w = tubeSides + 1;
    for (int i = 0; i < sides; ++i) {
        for (int j = 0; j < tubeSides; ++j) {
            uint32_t a = base + i * w + j;
            b.Quad(a, a + 1, a + w + 1, a + w);
        }
    }
    if (!closed) {
        for (float a : {0.0f, arc}) {
            // The cap faces back along the arc at its start, forward at its end.
            glm::vec3 along(-std::sin(a), 0.0f, std::cos(a));
            // The loop's first value is exactly 0, so comparing floats for equality reliably picks
            // out the start cap.
            glm::vec3 n = a == 0.0f ? -along : along;
            uint32_t centre = b.Vertex(Around(a, radius, 0.0f), n, {0.5f, 0.5f});
            for (int j = 0; j < tubeSides; ++j) {
                glm::vec3 unused;
                glm::vec3 p0 = ring(a, 2 * kPi * j / tubeSides, unused);
                glm::vec3 p1 = ring(a, 2 * kPi * (j + 1) / tubeSides, unused);
                b.Tri(centre, b.Vertex(p0, n, {0, 0}), b.Vertex(p1, n, {1, 0}));
            }
        }
    }
    return b.Done("Torus");
}

MeshPtr MeshFactory::Lathe(const std::vector<glm::vec2>& profile, int sides) {
    // When asserts are compiled out, a shorter profile runs no segment and yields an empty mesh.
    assert(profile.size() >= 2 && "Lathe needs a profile of at least two points");
    sides = std::max(sides, 3);
    Builder b;
    const size_t n = profile.size();
    // The normal at a profile point: perpendicular to the profile, averaged over its two
    // segments, except where the profile turns sharply (a rim): there each segment keeps
    // its own, so flat caps stay flat.
    auto segNormal = [&](size_t k) {  // of the segment from k to k + 1, in (radius, y)
        glm::vec2 d = profile[k + 1] - profile[k];
        // Turning the segment a quarter to the right points outwards for a profile listed from
        // bottom to top: a rising wall (0, 1) gives (1, 0), and a bottom cap running outwards (1,
        // 0) gives (0, -1). Listing the profile from top to bottom would turn the surface inside
        // out.
        glm::vec2 nn(d.y, -d.x);
        float len = glm::length(nn);
        return len > 1e-9f ? nn / len : glm::vec2(1, 0);
    };
    for (size_t k = 0; k + 1 < n; ++k) {
        glm::vec2 sn = segNormal(k);
        glm::vec2 n0 = sn, n1 = sn;
        if (k > 0) {
            glm::vec2 prev = segNormal(k - 1);
            // A dot product above 0.7 means a turn of less than about 45.6 degrees. A 45 degree
            // bend (0.707) is smoothed, a right-angled rim (0) stays sharp. The segment on the
            // other side averages the same two normals for its n1, so both agree at the point they
            // share.
            if (glm::dot(prev, sn) > 0.7f) n0 = glm::normalize(prev + sn);
        }
        if (k + 2 < n) {
            glm::vec2 next = segNormal(k + 1);
            if (glm::dot(next, sn) > 0.7f) n1 = glm::normalize(next + sn);
        }
        const glm::vec2 p0 = profile[k], p1 = profile[k + 1];
        // A segment along the axis sweeps out no surface.
        if (std::abs(p0.x) < 1e-6f && std::abs(p1.x) < 1e-6f) continue;
        for (int i = 0; i < sides; ++i) {
            float a0 = 2 * kPi * i / sides, a1 = 2 * kPi * (i + 1) / sides;
            auto vert = [&](const glm::vec2& p, const glm::vec2& nrm, float a, float v) {
                glm::vec3 dir = Around(a, 1.0f, 0.0f);
                return b.Vertex(dir * p.x + glm::vec3(0, p.y, 0),
                                glm::normalize(dir * nrm.x + glm::vec3(0, nrm.y, 0)),
                                {a / (2 * kPi), v});
            };
            float v0 = float(k) / float(n - 1), v1 = float(k + 1) / float(n - 1);
            // On the axis both corners of the slice fall together, so one triangle is enough. Its
            // tip takes the middle angle, which centres its normal and u within the slice.
            if (p0.x < 1e-6f) {
                b.Tri(vert(p0, n0, (a0 + a1) * 0.5f, v0), vert(p1, n1, a0, v1),
                      vert(p1, n1, a1, v1));
            } else if (p1.x < 1e-6f) {
                b.Tri(vert(p0, n0, a0, v0), vert(p0, n0, a1, v0),
                      vert(p1, n1, (a0 + a1) * 0.5f, v1));
            } else {
                b.Quad(vert(p0, n0, a0, v0), vert(p0, n0, a1, v0), vert(p1, n1, a1, v1),
                       vert(p1, n1, a0, v1));
            }
        }
    }
    return b.Done("Lathe");
}

MeshPtr MeshFactory::Plane(float width, float depth, int cellsX, int cellsZ) {
    cellsX = std::max(cellsX, 1);
    cellsZ = std::max(cellsZ, 1);
    Builder b;
    for (int j = 0; j <= cellsZ; ++j) {
        for (int i = 0; i <= cellsX; ++i) {
            float u = float(i) / cellsX, v = float(j) / cellsZ;
            // The normal is the same everywhere, so neighbouring cells can share vertices.
            b.Vertex({(u - 0.5f) * width, 0, (v - 0.5f) * depth}, {0, 1, 0}, {u, v});
        }
    }
    for (int j = 0; j < cellsZ; ++j) {
        for (int i = 0; i < cellsX; ++i) {
            uint32_t a = j * (cellsX + 1) + i;
            // With 2 cells along x a row holds 3 vertices, so the first cell uses 0, 1, 4 and 3.
            b.Quad(a, a + 1, a + cellsX + 2, a + cellsX + 1);
        }
    }
    return b.Done("Plane");
}

namespace {
// Positive when b points to the left of a, that is, counter-clockwise.
float Cross2(const glm::vec2& a, const glm::vec2& b) { return a.x * b.y - a.y * b.x; }

// Needs a counter-clockwise triangle. Points on an edge or corner count as inside, so they also
// prevent an ear from being cut.
bool InTriangle(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b, const glm::vec2& c) {
    float d1 = Cross2(b - a, p - a), d2 = Cross2(c - b, p - b), d3 = Cross2(a - c, p - c);
    return d1 >= 0 && d2 >= 0 && d3 >= 0;
}

// Ear clipping of a counter-clockwise simple polygon; returns index triples.
std::vector<int> Triangulate(const std::vector<glm::vec2>& poly) {
    std::vector<int> idx(poly.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<int>(i);
    std::vector<int> out;
    size_t guard = 0;
    // Each pass either removes one corner or leaves the loop, so `guard` is just a backstop. An
    // outline of n corners gives n - 2 triples: a square first cuts (3, 0, 1) and then the fan
    // adds (1, 2, 3).
    while (idx.size() > 3 && guard++ < poly.size() * poly.size()) {
        bool clipped = false;
        for (size_t i = 0; i < idx.size(); ++i) {
            int ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i],
                ic = idx[(i + 1) % idx.size()];
            const glm::vec2 &a = poly[ia], &b = poly[ib], &c = poly[ic];
            // Corners on a straight line give 0 and are passed over too, as their triangle would
            // have no area.
            if (Cross2(b - a, c - b) <= 0) continue;  // reflex corner
            bool empty = true;
            for (int k : idx) {
                if (k != ia && k != ib && k != ic && InTriangle(poly[k], a, b, c)) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            out.insert(out.end(), {ia, ib, ic});
            idx.erase(idx.begin() + static_cast<long>(i));
            clipped = true;
            // Cutting a corner gives its neighbours new angles, so the search restarts on the
            // shortened list.
            break;
        }
        if (!clipped) break;  // not simple: leave the rest as a fan below
    }
    for (size_t i = 1; i + 1 < idx.size(); ++i) out.insert(out.end(), {idx[0], idx[i], idx[i + 1]});
    return out;
}
}  // namespace

MeshPtr MeshFactory::Extrude(const std::vector<glm::vec2>& outline, float depth) {
    assert(outline.size() >= 3 && "Extrude needs an outline of at least three points");
    std::vector<glm::vec2> poly = outline;
    float area = 0;
    // The sum is twice the signed area, negative for a clockwise outline. Reversing the copy gives
    // Triangulate and the side normals the counter-clockwise order they rely on and leaves the
    // caller's outline alone.
    for (size_t i = 0; i < poly.size(); ++i) area += Cross2(poly[i], poly[(i + 1) % poly.size()]);
    if (area < 0) std::reverse(poly.begin(), poly.end());
    Builder b;
    float z0 = -depth * 0.5f, z1 = depth * 0.5f;
    // Sides: one flat quad per outline edge, facing away from the inside.
    for (size_t i = 0; i < poly.size(); ++i) {
        glm::vec2 p = poly[i], q = poly[(i + 1) % poly.size()];
        glm::vec2 e = q - p;
        glm::vec3 out(e.y, -e.x, 0);  // right of a counter-clockwise edge is outside
        b.FlatQuad({p, z0}, {q, z0}, {q, z1}, {p, z1}, out);
    }
    std::vector<int> tris = Triangulate(poly);
    glm::vec2 lo = poly[0], hi = poly[0];
    for (auto& p : poly) lo = glm::min(lo, p), hi = glm::max(hi, p);
    // The lower limit prevents a division by zero when the outline has no extent along one axis.
    glm::vec2 span = glm::max(hi - lo, glm::vec2(1e-6f));
    for (float s : {-1.0f, 1.0f}) {
        glm::vec3 n(0, 0, s);
        // Both caps use the same index triples, each offset to its own vertices. Tri turns the
        // winding of the back cap over because its normals point to -z.
        uint32_t base = static_cast<uint32_t>(b.mesh->vertices.size());
        for (auto& p : poly) b.Vertex({p, s * depth * 0.5f}, n, (p - lo) / span);
        for (size_t t = 0; t < tris.size(); t += 3) {
            b.Tri(base + tris[t], base + tris[t + 1], base + tris[t + 2]);
        }
    }
    (void)z1;
    return b.Done("Extrusion");
}

}  // namespace vel
