/*
 * Builds indexed meshes as MeshData: a UV sphere, surfaces of revolution from (radius, y)
 * profiles, a torus lathed from a circle, a box, and a cube's edges as line pairs. The generators
 * push positions, normals and uvs in step so one index addresses all three, and lay vertex grids
 * out with grid_index, whose rows are one wider than the quad count because the seam column
 * repeats the first. recompute_normals shares normals between exactly equal position bits, which
 * is why seam columns copy the first column's angle exactly. transformed and append combine
 * pieces, with append shifting incoming indices past the vertices already present.
 */
#include "geometry.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <numbers>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

namespace veltrane::scene_gen {

namespace {

constexpr double kTau = 2.0 * std::numbers::pi;

// Indices go in as consecutive triples, which recompute_normals reads back three at a time.
void add_triangle(MeshData& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

// Vertices of a grid with (rows + 1) x (columns + 1) points, row-major.
std::uint32_t grid_index(int row, int column, int columns) {
  // With columns = 4 each row holds 5 vertices, so row 2, column 3 is 2 * 5 + 3 = 13.
  return static_cast<std::uint32_t>(row * (columns + 1) + column);
}

}  // namespace

// theta is the angle from +y and phi turns from +x toward +z, so v = 0 gives (0, 1, 0), v = 1
// gives (0, -1, 0), and u = 0.25, v = 0.5 gives about (0, 0, 1).
glm::dvec3 sphere_direction(double u, double v) {
  const double theta = std::numbers::pi * v;
  const double phi = kTau * u;
  return {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
}

// segments and rings must be positive, as both divide; the mesh has (rings + 1) x (segments + 1)
// vertices.
MeshData uv_sphere(int segments, int rings) {
  MeshData mesh;
  for (int i = 0; i <= rings; ++i) {
    for (int j = 0; j <= segments; ++j) {
      // u comes from the unwrapped j, so the seam column gets u = 1 while its position is that of
      // j = 0.
      const double u = static_cast<double>(j) / segments;
      const double v = static_cast<double>(i) / rings;
      // The seam column repeats the first one exactly, so that the seam's
      // vertices share their position bits (and with them their normal).
      const glm::vec3 p(sphere_direction(static_cast<double>(j % segments) / segments, v));
      mesh.positions.push_back(p);
      // On the unit sphere the outward normal equals the position.
      mesh.normals.push_back(p);
      mesh.uvs.emplace_back(static_cast<float>(u), static_cast<float>(v));
    }
  }
  for (int i = 0; i < rings; ++i) {
    for (int j = 0; j < segments; ++j) {
      const auto a = grid_index(i, j, segments), b = grid_index(i, j + 1, segments);
      const auto c = grid_index(i + 1, j, segments), d = grid_index(i + 1, j + 1, segments);
      // On row 0, a and b both lie on the north pole, so only b, d, c is kept; on the last ring, c
      // and d both lie on the south pole, so only a, b, c is kept. With rings = 1 neither triangle
      // is kept.
      if (i > 0) add_triangle(mesh, a, b, c);
      if (i < rings - 1) add_triangle(mesh, b, d, c);
    }
  }
  return mesh;
}

void displace_radially(MeshData& mesh, const std::function<double(const glm::dvec3&)>& radius) {
  for (auto& p : mesh.positions) {
    const glm::dvec3 direction = glm::normalize(glm::dvec3(p));
    // The radius is evaluated on the unit direction, so seam duplicates, whose position bits
    // match, move to identical positions and still merge in recompute_normals.
    p = glm::vec3(direction * radius(direction));
  }
  recompute_normals(mesh);
}

// Each face adds its unnormalised cross product, so larger triangles weigh more; sums are keyed by
// float bit patterns, so only bit-identical positions share a normal, and 0.0f and -0.0f count as
// different. normals is resized to match positions, so a mesh without normals gains them.
void recompute_normals(MeshData& mesh) {
  const auto key = [](const glm::vec3& p) {
    return std::array{std::bit_cast<std::uint32_t>(p.x), std::bit_cast<std::uint32_t>(p.y),
                      std::bit_cast<std::uint32_t>(p.z)};
  };
  std::map<std::array<std::uint32_t, 3>, glm::dvec3> sums;
  // Only whole triangles are visited; leftover indices are ignored.
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const glm::dvec3 a(mesh.positions[mesh.indices[t]]);
    const glm::dvec3 b(mesh.positions[mesh.indices[t + 1]]);
    const glm::dvec3 c(mesh.positions[mesh.indices[t + 2]]);
    const glm::dvec3 face = glm::cross(b - a, c - a);  // length = twice the area
    for (int k = 0; k < 3; ++k) sums[key(mesh.positions[mesh.indices[t + k]])] += face;
  }
  mesh.normals.resize(mesh.positions.size());
  for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
    mesh.normals[i] = glm::vec3(glm::normalize(sums[key(mesh.positions[i])]));
  }
}

// Each run gets its own points x (segments + 1) vertices from base, so neighbouring runs share no
// vertices and meet at a hard edge, while normals inside a run are averaged across segments.
MeshData lathe(const std::vector<Profile>& runs, int segments) {
  MeshData mesh;
  for (const Profile& run : runs) {
    const int points = static_cast<int>(run.size());
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    // The outward normal of profile segment k in the (radius, y) plane.
    const auto segment_normal = [&](int k) {
      // The tangent turned by -90 degrees: for an upward segment t = (0, 1) the normal is (1, 0),
      // away from the axis; for the outward base disc t = (0.95, 0) it is (0, -1).
      const glm::dvec2 t = run[k + 1] - run[k];
      return glm::normalize(glm::dvec2(t.y, -t.x));
    };
    double length = 0.0;
    std::vector<double> along{0.0};
    // along[k] is the arc length up to point k; for the profile (1, 0), (1, 3), (0, 3) it is {0,
    // 3, 4} with length 4.
    for (int k = 0; k + 1 < points; ++k) along.push_back(length += glm::length(run[k + 1] - run[k]));
    for (int k = 0; k < points; ++k) {
      glm::dvec2 n(0.0);
      // End points take their single segment's normal, inner points the normalised sum of both.
      if (k > 0) n += segment_normal(k - 1);
      if (k + 1 < points) n += segment_normal(k);
      n = glm::normalize(n);
      for (int j = 0; j <= segments; ++j) {
        // j % segments gives the last column angle 0 exactly, so its positions match the first
        // column's bit for bit.
        const double phi = kTau * (j % segments) / segments;
        const double c = std::cos(phi), s = std::sin(phi);
        mesh.positions.emplace_back(run[k].x * c, run[k].y, run[k].x * s);
        mesh.normals.push_back(glm::vec3(glm::normalize(glm::dvec3(n.x * c, n.y, n.x * s))));
        mesh.uvs.emplace_back(static_cast<float>(static_cast<double>(j) / segments),
                              static_cast<float>(1.0 - along[k] / length));
      }
    }
    for (int k = 0; k + 1 < points; ++k) {
      for (int j = 0; j < segments; ++j) {
        const auto a = base + grid_index(k, j, segments), b = base + grid_index(k + 1, j, segments);
        const auto c = base + grid_index(k, j + 1, segments);
        const auto d = base + grid_index(k + 1, j + 1, segments);
        // A point on the axis collapses its ring: if point k has radius 0, a and c coincide and a,
        // b, c is skipped; if point k + 1 has radius 0, b and d coincide and b, d, c is skipped.
        if (run[k].x > 0.0) add_triangle(mesh, a, b, c);
        if (run[k + 1].x > 0.0) add_triangle(mesh, b, d, c);
      }
    }
  }
  return mesh;
}

MeshData torus(double major_radius, double minor_radius, int segments, int sides) {
  Profile circle;
  for (int i = 0; i <= sides; ++i) {
    // The circle starts at the bottom of the cross-section and its last point comes back round by
    // one full turn.
    const double a = -std::numbers::pi / 2.0 + kTau * i / sides;
    circle.emplace_back(major_radius + minor_radius * std::cos(a), minor_radius * std::sin(a));
  }
  MeshData mesh = lathe({circle}, segments);
  // The profile's two ends meet: average their normals like the others.
  recompute_normals(mesh);
  return mesh;
}

MeshData box(const glm::dvec3& size) {
  MeshData mesh;
  const glm::dvec3 h = size * 0.5;
  // Each face: outward normal and two in-plane axes (u x v = normal).
  const std::array<std::array<glm::dvec3, 3>, 6> faces{{
      {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},
      {{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}},
      {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}},
      {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
      {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}},
      {{{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}},
  }};
  for (const auto& [n, u, v] : faces) {
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    for (const glm::dvec2& corner : std::array<glm::dvec2, 4>{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}}) {
      // For the +x face of a 2 x 4 x 6 box, corner (1, 1) gives (n + u + v) * h = (1, 1, -1) * (1,
      // 2, 3) = (1, 2, -3).
      mesh.positions.push_back(glm::vec3((n + u * corner.x + v * corner.y) * h));
      mesh.normals.push_back(glm::vec3(n));
      // Corner (-1, 1) maps to uv (0, 0): v is flipped so the face's top edge reads the texture's
      // first row.
      mesh.uvs.emplace_back(static_cast<float>((corner.x + 1) / 2),
                            static_cast<float>((1 - corner.y) / 2));
    }
    add_triangle(mesh, base, base + 1, base + 2);
    add_triangle(mesh, base, base + 2, base + 3);
  }
  return mesh;
}

MeshData cube_edges() {
  MeshData mesh;
  for (int i = 0; i < 8; ++i) {
    // Bit 0 of i picks x, bit 1 y and bit 2 z, each -1 or +1.
    mesh.positions.emplace_back(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
  }
  for (std::uint32_t i = 0; i < 8; ++i) {
    for (std::uint32_t bit : {1u, 2u, 4u}) {
      // Linking each corner to the corner with one more bit set gives each edge once: 8 corners x
      // 3 bits, of which 12 have the bit clear.
      if (!(i & bit)) mesh.indices.insert(mesh.indices.end(), {i, i | bit});
    }
  }
  return mesh;
}

MeshData transformed(MeshData mesh, const glm::dmat4& transform) {
  // The inverse transpose keeps normals perpendicular under non-uniform scale: scaling x by 2
  // turns normal (1, 1, 0) into (0.5, 1, 0) before normalising. Translation has no effect on it.
  const glm::dmat3 normal_matrix = glm::transpose(glm::inverse(glm::dmat3(transform)));
  for (auto& p : mesh.positions) p = glm::vec3(transform * glm::dvec4(glm::dvec3(p), 1.0));
  for (auto& n : mesh.normals) n = glm::vec3(glm::normalize(normal_matrix * glm::dvec3(n)));
  return mesh;
}

// Normals and uvs are concatenated as they stand, so both meshes need the same attributes for them
// to stay aligned with positions.
void append(MeshData& mesh, const MeshData& other) {
  const auto base = static_cast<std::uint32_t>(mesh.positions.size());
  mesh.positions.insert(mesh.positions.end(), other.positions.begin(), other.positions.end());
  mesh.normals.insert(mesh.normals.end(), other.normals.begin(), other.normals.end());
  mesh.uvs.insert(mesh.uvs.end(), other.uvs.begin(), other.uvs.end());
  // Appending to a mesh of 24 vertices turns other's index 5 into 29.
  for (std::uint32_t i : other.indices) mesh.indices.push_back(base + i);
}

}  // namespace veltrane::scene_gen
