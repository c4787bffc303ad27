#include "render/deferred/lighting_pass.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <string>

#include "support/screen_pass_fixture.hpp"

namespace veltrane::testing {
namespace {

constexpr int SIZE = 4;
constexpr float PI = glm::pi<float>();
constexpr float EPSILON = 0.0000001f;

// One G-buffer texel with its blurred occlusion.
struct Surface {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec3 albedo;
  float ao, roughness, metalness;
  float occlusion;
};

// The lighting model written out on the CPU: Cook-Torrance with GGX, Smith
// Schlick-GGX and Fresnel-Schlick, inverse-square point lights, smooth spot
// cones, ambient albedo * ao, everything times the occlusion.
glm::vec3 radiance(const Surface& s, glm::vec3 v, glm::vec3 l, glm::vec3 intensity, float attenuation) {
  const glm::vec3 n = glm::normalize(s.normal);
  const glm::vec3 h = glm::normalize(v + l);
  const float n_v = std::max(glm::dot(n, v), 0.0f);
  const float n_l = std::max(glm::dot(n, l), 0.0f);
  const float n_h = std::max(glm::dot(n, h), 0.0f);
  const float h_v = std::max(glm::dot(h, v), 0.0f);
  const glm::vec3 f0 = glm::mix(glm::vec3(0.04f), s.albedo, s.metalness);
  const glm::vec3 f = f0 + (1.0f - f0) * std::pow(std::clamp(1.0f - h_v, 0.0f, 1.0f), 5.0f);
  const glm::vec3 k_d = (1.0f - f) * (1.0f - s.metalness);
  const float r2 = s.roughness * s.roughness;
  const float q = n_h * n_h * (r2 - 1.0f) + 1.0f;
  const float d = r2 / std::max(PI * q * q, EPSILON);
  const float k = (s.roughness + 1.0f) * (s.roughness + 1.0f) / 8.0f;
  const auto g1 = [k](float x) { return x / std::max(x * (1.0f - k) + k, EPSILON); };
  const glm::vec3 specular = d * g1(n_v) * g1(n_l) * f / std::max(4.0f * n_v * n_l, EPSILON);
  return (k_d * s.albedo / PI + specular) * intensity * attenuation * n_l;
}

float smoothstep(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

glm::vec3 shade(const Surface& s, const Scene& scene) {
  const glm::vec3 ambient = s.albedo * s.ao * s.occlusion;
  // No normal, no direction to light from.
  if (s.normal == glm::vec3(0.0f)) return ambient;
  const glm::vec3 v = glm::normalize(scene.eye_position - s.position);
  glm::vec3 lo(0.0f);
  for (const auto& light : scene.point_lights) {
    if (light.intensity == glm::vec3(0.0f)) continue;
    const glm::vec3 to_light = light.position - s.position;
    const float d = glm::length(to_light);
    lo += radiance(s, v, to_light / d, light.intensity, 1.0f / (d * d));
  }
  for (const auto& light : scene.directional_lights) {
    if (light.intensity == glm::vec3(0.0f)) continue;
    lo += radiance(s, v, glm::normalize(-light.direction), light.intensity, 1.0f);
  }
  for (const auto& light : scene.spot_lights) {
    if (light.intensity == glm::vec3(0.0f)) continue;
    const glm::vec3 to_light = light.position - s.position;
    const float d = glm::length(to_light);
    const glm::vec3 l = to_light / d;
    const float cos_theta = std::max(glm::dot(l, glm::normalize(-light.direction)), 0.0f);
    const float cone = smoothstep(std::cos(light.outer_angle), std::cos(light.inner_angle), cos_theta);
    lo += radiance(s, v, l, light.intensity, cone / (d * d));
  }
  return lo * s.occlusion + ambient;
}

// Sixteen surfaces on a bumpy floor around the origin, with every material
// combination the model distinguishes: rough and glossy, dielectric and
// metal, some in and some out of the spot cone.
std::vector<Surface> test_surfaces() {
  std::vector<Surface> surfaces;
  for (int y = 0; y < SIZE; ++y) {
    for (int x = 0; x < SIZE; ++x) {
      const int i = y * SIZE + x;
      const glm::vec3 position(x * 1.5f - 2.0f, 0.1f * ((i * 7) % 5), y * 1.5f - 2.5f);
      const glm::vec3 normal(0.3f * std::sin(1.7f * i), 1.0f, 0.3f * std::cos(2.3f * i));
      const glm::vec3 albedo(0.2f + 0.05f * i, 0.9f - 0.04f * i, 0.5f);
      surfaces.push_back({position, normal, albedo, 0.3f + 0.04f * i, 0.1f + 0.055f * i,
                          (i % 3) / 2.0f, 1.0f - 0.03f * i});
    }
  }
  return surfaces;
}

class DeferredPbrLightingPassTest : public ScreenPassTest {
 protected:
  void SetUp() override {
    ScreenPassTest::SetUp();
    auto created = DeferredPbrLightingPass::create();
    ASSERT_TRUE(created.has_value()) << created.error().report();
    pass = std::move(*created);
    scene.eye_position = glm::vec3(0.5f, 4.0f, 6.0f);
  }

  // The pass's output for these surfaces, read back from a float target
  // cleared to `clear` (what the window showed before the pass).
  std::vector<glm::vec4> shade_on_gpu(const std::vector<Surface>& surfaces, glm::vec4 clear = glm::vec4(0.0f)) {
    std::vector<glm::vec4> positions, normals, albedo, arm, ssao;
    for (const auto& s : surfaces) {
      positions.emplace_back(s.position, 1.0f);
      normals.emplace_back(s.normal, 0.0f);
      albedo.emplace_back(s.albedo, 1.0f);
      arm.emplace_back(s.ao, s.roughness, s.metalness, 1.0f);
      ssao.emplace_back(s.occlusion, 0.0f, 0.0f, 1.0f);
    }
    pass->positions.storage = make_float_texture(SIZE, SIZE, positions);
    pass->normals.storage = make_float_texture(SIZE, SIZE, normals);
    pass->albedo.storage = make_float_texture(SIZE, SIZE, albedo);
    pass->ao_roughness_metalness.storage = make_float_texture(SIZE, SIZE, arm);
    pass->ssao.storage = make_float_texture(SIZE, SIZE, ssao);
    // Full precision: the pass itself draws wherever it is attached.
    const auto target = make_constant_texture(SIZE, SIZE, glm::vec4(0.0f));
    draw_into(*target, SIZE, SIZE, clear);
    draw(*pass);
    return texels_of(*target);
  }

  void expect_cpu_shading(const std::vector<Surface>& surfaces) {
    const auto gpu = shade_on_gpu(surfaces);
    for (std::size_t i = 0; i < surfaces.size(); ++i) {
      const glm::vec3 expected = shade(surfaces[i], scene);
      for (int c = 0; c < 3; ++c) {
        // A NaN would pass no comparison, but say what it is.
        EXPECT_TRUE(std::isfinite(gpu[i][c])) << "pixel " << i << " channel " << c << ": " << gpu[i][c];
        EXPECT_NEAR(gpu[i][c], expected[c], 1e-3f) << "pixel " << i << " channel " << c;
      }
      EXPECT_EQ(gpu[i].a, 1.0f);
    }
  }

  // Nothing but albedo * ao * occlusion.
  void expect_ambient_only(const std::vector<Surface>& surfaces) {
    const auto gpu = shade_on_gpu(surfaces);
    for (std::size_t i = 0; i < surfaces.size(); ++i) {
      const glm::vec3 expected = surfaces[i].albedo * surfaces[i].ao * surfaces[i].occlusion;
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(gpu[i][c], expected[c], 1e-5f) << "pixel " << i;
    }
  }

  std::unique_ptr<DeferredPbrLightingPass> pass;
};

struct LightCase {
  std::string name;
  void (*place)(Scene&);
  friend void PrintTo(const LightCase& light_case, std::ostream* out) { *out << light_case.name; }
};

class LightingModelTest : public DeferredPbrLightingPassTest, public ::testing::WithParamInterface<LightCase> {};

TEST_P(LightingModelTest, MatchesTheModelEvaluatedOnTheCpu) {
  GetParam().place(scene);
  expect_cpu_shading(test_surfaces());
}

void place_point(Scene& scene) { scene.point_lights[0] = {{1.0f, 3.0f, 2.0f}, {5.0f, 4.0f, 3.0f}}; }
// Low light from behind the surfaces: the Fresnel term matters.
void place_directional(Scene& scene) {
  scene.directional_lights[5] = {{0.1f, -0.35f, 1.0f}, {2.0f, 1.8f, 1.6f}};
}
// The cone's edge crosses the floor, so surfaces are lit fully, partly and not.
void place_spot(Scene& scene) {
  scene.spot_lights[2] = {{-1.0f, 3.0f, -1.0f}, {0.2f, -1.0f, 0.1f}, {9.0f, 8.0f, 7.0f}, 0.6f, 0.2f};
}
void place_all(Scene& scene) {
  place_point(scene);
  place_directional(scene);
  place_spot(scene);
  scene.point_lights[4] = {{-2.0f, 1.0f, -3.0f}, {2.0f, 0.0f, 1.0f}};
  scene.directional_lights[1] = {{0.5f, -0.5f, 0.5f}, {0.3f, 0.3f, 0.6f}};
  // The glTF defaults: inner 0, outer a quarter turn of pi.
  scene.spot_lights[5] = {{2.0f, 2.5f, 0.0f}, {-0.4f, -1.0f, 0.0f}, {4.0f, 4.0f, 4.0f}, PI / 4.0f, 0.0f};
}
void place_none(Scene&) {}

INSTANTIATE_TEST_SUITE_P(Lights, LightingModelTest,
                         ::testing::Values(LightCase{"Point", place_point}, LightCase{"Directional", place_directional},
                                           LightCase{"Spot", place_spot}, LightCase{"AllKinds", place_all},
                                           LightCase{"NoLights", place_none}),
                         [](const auto& info) { return info.param.name; });

TEST_F(DeferredPbrLightingPassTest, UnlitSceneShowsAmbientTimesOcclusion) {
  expect_ambient_only(test_surfaces());
}

// A glossy metal has no diffuse term, and at roughness 0 no specular either:
// only the ambient term is left, however bright the light.
TEST_F(DeferredPbrLightingPassTest, MirrorMetalReflectsNoPunctualLight) {
  place_all(scene);
  auto surfaces = test_surfaces();
  for (auto& s : surfaces) {
    s.roughness = 0.0f;
    s.metalness = 1.0f;
  }
  expect_ambient_only(surfaces);
}

// A primitive without normals writes a zero normal into the G-buffer: such
// pixels show the ambient term alone, whatever lights the scene holds, also
// lights that sit on the surface itself.
TEST_F(DeferredPbrLightingPassTest, PixelsWithoutANormalShowTheAmbientTermOnly) {
  place_all(scene);
  auto surfaces = test_surfaces();
  const std::vector<int> without_normal{1, 6, 11, 12};
  for (int i : without_normal) surfaces[i].normal = glm::vec3(0.0f);
  scene.point_lights[1] = {surfaces[6].position, {3.0f, 2.0f, 1.0f}};
  scene.spot_lights[0] = {surfaces[11].position, {0.0f, -1.0f, 0.0f}, {5.0f, 5.0f, 5.0f}, PI / 4.0f, 0.0f};
  const auto gpu = shade_on_gpu(surfaces);
  for (int i : without_normal) {
    const glm::vec3 ambient = surfaces[i].albedo * surfaces[i].ao * surfaces[i].occlusion;
    for (int c = 0; c < 3; ++c) {
      EXPECT_TRUE(std::isfinite(gpu[i][c])) << "pixel " << i << " channel " << c << ": " << gpu[i][c];
      EXPECT_NEAR(gpu[i][c], ambient[c], 1e-5f) << "pixel " << i << " channel " << c;
    }
  }
  expect_cpu_shading(surfaces);
}

// A light at the eye lies exactly along every pixel's view direction: the
// half vector is the view vector, and rounding may put their dot product
// just above 1, where the Fresnel base 1 - HdotV turns negative.
TEST_F(DeferredPbrLightingPassTest, LightAlongTheViewDirectionStaysFinite) {
  for (const glm::vec3 eye : {glm::vec3(0.5f, 4.0f, 6.0f), glm::vec3(-3.1f, 2.7f, 1.3f), glm::vec3(0.0f, 9.0f, 0.0f)}) {
    scene.eye_position = eye;
    scene.point_lights[0] = {eye, {40.0f, 30.0f, 20.0f}};
    SCOPED_TRACE(::testing::Message() << "eye at " << eye.x << ", " << eye.y << ", " << eye.z);
    expect_cpu_shading(test_surfaces());
  }
}

TEST_F(DeferredPbrLightingPassTest, PixelsAtTheOriginAreDiscarded) {
  place_all(scene);
  auto surfaces = test_surfaces();
  for (int i : {0, 5, 15}) surfaces[i].position = glm::vec3(0.0f);
  const glm::vec4 sky(0.1f, 0.2f, 0.3f, 0.4f);
  const auto gpu = shade_on_gpu(surfaces, sky);
  for (std::size_t i = 0; i < surfaces.size(); ++i) {
    if (surfaces[i].position == glm::vec3(0.0f))
      EXPECT_EQ(gpu[i], sky) << "pixel " << i;
    else
      EXPECT_NE(gpu[i], sky) << "pixel " << i;
  }
}

// Every uniform is uploaded every draw, in a fixed order, with no binding of
// textures and no other state change.
TEST_F(DeferredPbrLightingPassTest, DrawUploadsEveryUniformThenDrawsTheTriangle) {
  place_all(scene);
  pass->ssao.storage = make_constant_texture(SIZE, SIZE, glm::vec4(1.0f));
  GlCallRecorder recorder;
  draw(*pass);
  std::vector<std::string> expected{"glUseProgram", "glUniform3fv"};
  expected.insert(expected.end(), 5, "glUniform1i");
  expected.insert(expected.end(), 24, "glUniform3fv");
  for (int i = 0; i < 6; ++i) {
    expected.insert(expected.end(), 3, "glUniform3fv");
    expected.insert(expected.end(), 2, "glUniform1f");
  }
  expected.insert(expected.end(), {"glBindVertexArray", "glDrawElements"});
  EXPECT_EQ(recorder.names(), expected);

  // The directional lights go first, item by item, then the point lights.
  const auto vec3_uploads = recorder.named("glUniform3fv");
  const auto& shader = pass->shader;
  EXPECT_EQ(vec3_uploads.at(1).args.at(0),
            shader.uniforms.directional_lights.data.items[0].direction.data.uniform.location);
  EXPECT_EQ(vec3_uploads.at(13).args.at(0),
            shader.uniforms.point_lights.data.items[0].position.data.uniform.location);
  // An empty input samples unit 0; a wired one its texture's own unit.
  const auto samplers = recorder.named("glUniform1i");
  EXPECT_EQ(samplers.at(0).args.at(1), 0.0);
  EXPECT_EQ(samplers.at(4).args.at(1), static_cast<double>(pass->ssao.storage->unit()));
}

TEST_F(DeferredPbrLightingPassTest, ColourImageIsHalfFloatRgbaOfTheGivenSize) {
  pass->resize(12, 5);
  expect_storage(*pass->color.storage, GL_RGBA16F, 12, 5);
  EXPECT_EQ(pass->name(), "deferred pbr lighting");
  EXPECT_EQ(pass->kind(), RenderPass::DeferredPbrLightingPass);
}

}  // namespace
}  // namespace veltrane::testing
