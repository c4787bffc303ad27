#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

namespace veltrane::scene_gen {

// 8-bit RGB pixels, rows from the top.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

// PNG bytes of the image (stb_image_write; the same pixels always give the
// same bytes).
std::vector<unsigned char> encode_png(const Image& image);

// How a rocky body looks: a noise-blended ground of three tones, dark
// lowland patches, craters and optional polar ice.
struct PlanetLook {
  glm::dvec3 dark;
  glm::dvec3 mid;
  glm::dvec3 light;
  double lowland_darkening = 0.0;
  int craters = 0;
  double ice_latitude = 2.0;  // |y| of the unit direction beyond which ice lies; > 1: none
  double roughness = 0.9;
  double roughness_variation = 0.1;
  std::uint32_t seed = 0;
};

// Equirectangular textures for the sphere mapping of sphere_direction():
// the base colour, and the metallic-roughness texture (roughness in green,
// metalness in blue, which stays 0: rock is a dielectric).
Image planet_albedo(const PlanetLook& look, int width, int height);
Image planet_metal_roughness(const PlanetLook& look, int width, int height);

}  // namespace veltrane::scene_gen
