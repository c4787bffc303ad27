#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace veltrane::scene_gen {

// Indexed triangle (or line) geometry; faces wind counter-clockwise seen from
// outside, since the demo culls back faces.
struct MeshData {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;  // empty for line helpers
  std::vector<glm::vec2> uvs;      // empty for line helpers
  std::vector<std::uint32_t> indices;
};

// The unit-sphere direction at texture coordinate (u, v): u runs once around
// the equator, v from the north pole (0) to the south pole (1). Sphere meshes
// and the equirectangular textures painted for them share this mapping.
glm::dvec3 sphere_direction(double u, double v);

// A UV sphere of radius 1 with `segments` around and `rings` from pole to
// pole; poles get no zero-area triangles.
MeshData uv_sphere(int segments, int rings);

// Moves every vertex along its direction from the origin to
// radius(direction) and recomputes smooth normals.
void displace_radially(MeshData& mesh, const std::function<double(const glm::dvec3&)>& radius);

// Smooth normals from the faces; vertices at the same position (texture
// seams) share one normal.
void recompute_normals(MeshData& mesh);

// A surface of revolution about +y. Each run is a profile of (radius, y)
// points from bottom to top, lathed with smooth normals; separate runs meet
// at hard edges. A point on the axis (radius 0) closes the surface there.
using Profile = std::vector<glm::dvec2>;
MeshData lathe(const std::vector<Profile>& runs, int segments);

// A closed ring of circular cross-section about +y.
MeshData torus(double major_radius, double minor_radius, int segments, int sides);

// An axis-aligned box with its own normals and uvs per face.
MeshData box(const glm::dvec3& size);

// Twelve edges of the cube from -1 to +1, for GL_LINES.
MeshData cube_edges();

// Applies `transform` to positions and normals.
MeshData transformed(MeshData mesh, const glm::dmat4& transform);
// Appends `other`'s vertices and faces to `mesh`.
void append(MeshData& mesh, const MeshData& other);

}  // namespace veltrane::scene_gen
