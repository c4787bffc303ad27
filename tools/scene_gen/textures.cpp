/*
 * Paints equirectangular planet textures and encodes them as PNG bytes. For each pixel, paint
 * turns the pixel centre into a unit direction and asks ground_at for its colour and roughness.
 * ground_at blends three noise-driven tones, darkens lowlands, applies every crater, then polar
 * ice. Craters are rebuilt from the look's seed on each paint call, so the albedo and roughness
 * textures of one look line up.
 */
#include "textures.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <stb_image_write.h>

#include <glm/geometric.hpp>

#include "geometry.hpp"
#include "noise.hpp"

namespace veltrane::scene_gen {

std::vector<unsigned char> encode_png(const Image& image) {
  std::vector<unsigned char> bytes;
  // stb may call the sink several times; each call appends its chunk to the vector passed as
  // context.
  const auto sink = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const auto* begin = static_cast<const unsigned char*>(data);
    out->insert(out->end(), begin, begin + size);
  };
  stbi_write_png_to_func(sink, &bytes, image.width, image.height, 3, image.rgb.data(),
                         image.width * 3);
  return bytes;
}

namespace {

struct Crater {
  glm::dvec3 centre;
  double radius;  // angular, radians
};

std::vector<Crater> craters_of(const PlanetLook& look) {
  std::vector<Crater> craters;
  for (int i = 0; i < look.craters; ++i) {
    // Each crater reserves four hash indices, so no two craters share hashed values.
    const auto n = static_cast<std::uint32_t>(i) * 4u;
    const double z = hash_unit(n, look.seed) * 2.0 - 1.0;
    const double phi = hash_unit(n + 1, look.seed) * 2.0 * std::numbers::pi;
    // A uniform z and a uniform longitude give points spread evenly over the unit sphere.
    const double r = std::sqrt(1.0 - z * z);
    // Many small craters, a few large ones.
    const double size = std::pow(hash_unit(n + 2, look.seed), 3.0);
    // Cubing skews sizes small; angular radii run from 0.015 to 0.125 radians.
    craters.push_back({{r * std::cos(phi), z, r * std::sin(phi)}, 0.015 + 0.11 * size});
  }
  return craters;
}

struct Ground {
  glm::dvec3 albedo;
  double roughness;
};

Ground ground_at(const PlanetLook& look, const std::vector<Crater>& craters,
                 const glm::dvec3& direction) {
  const double detail = fbm(direction * 6.0, 6, look.seed);
  const double large = fbm(direction * 1.6 + glm::dvec3(5.0), 4, look.seed + 7u);
  // Detail 0 gives t = 0.5, exactly the mid tone.
  const double t = std::clamp(detail * 1.6 + 0.5, 0.0, 1.0);
  glm::dvec3 albedo = t < 0.5 ? glm::mix(look.dark, look.mid, t * 2.0)
                              : glm::mix(look.mid, look.light, t * 2.0 - 1.0);
  // Ramps from 0 at large = 0.05 to full darkening at 0.3.
  const double lowland = std::clamp((large - 0.05) * 4.0, 0.0, 1.0);
  albedo *= 1.0 - look.lowland_darkening * lowland;
  double roughness = look.roughness + look.roughness_variation * detail;

  for (const Crater& crater : craters) {
    const double angle = std::acos(std::clamp(glm::dot(direction, crater.centre), -1.0, 1.0));
    // x is the distance in crater radii: the floor (x < 0.9) is darkened by 0.8 to 0.908, and the
    // rim brightens up to 1.22 at x = 1.05. Overlapping craters multiply.
    const double x = angle / crater.radius;
    if (x < 0.9) {
      albedo *= 0.8 + 0.12 * x;
      roughness += 0.05;
    } else if (x < 1.25) {
      albedo *= 1.0 + 0.22 * (1.0 - std::abs(x - 1.05) / 0.2);
    }
  }

  // Ice ramps in over 0.04 of |y|; the default ice_latitude of 2 is never reached.
  const double ice = std::clamp((std::abs(direction.y) - look.ice_latitude + 0.03 * detail) * 25.0,
                                0.0, 1.0);
  albedo = glm::mix(albedo, glm::dvec3(0.88, 0.87, 0.86), ice);
  roughness = glm::mix(roughness, 0.45, ice);
  return {albedo, std::clamp(roughness, 0.05, 1.0)};
}

std::uint8_t to_byte(double value) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

template <typename Pixel>
Image paint(const PlanetLook& look, int width, int height, Pixel pixel) {
  const std::vector<Crater> craters = craters_of(look);
  Image image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const glm::dvec3 direction =
          sphere_direction((x + 0.5) / width, (y + 0.5) / static_cast<double>(height));
      const glm::dvec3 rgb = pixel(ground_at(look, craters, direction));
      // Rows are packed top to bottom at 3 bytes per pixel, matching the stride given to stb.
      const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
      for (int c = 0; c < 3; ++c) image.rgb[at + c] = to_byte(rgb[c]);
    }
  }
  return image;
}

}  // namespace

Image planet_albedo(const PlanetLook& look, int width, int height) {
  return paint(look, width, height, [](const Ground& g) { return g.albedo; });
}

Image planet_metal_roughness(const PlanetLook& look, int width, int height) {
  // glTF reads roughness from green and metalness from blue; red is left at 1.
  return paint(look, width, height,
               [](const Ground& g) { return glm::dvec3(1.0, g.roughness, 0.0); });
}

}  // namespace veltrane::scene_gen
