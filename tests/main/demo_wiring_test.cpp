#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "main/demo.hpp"
#include "particles/script.hpp"
#include "render/blit.hpp"
#include "render/deferred/geometry_pass.hpp"
#include "render/deferred/lighting_pass.hpp"
#include "render/particle/particle_render_pass.hpp"
#include "render/pipeline.hpp"
#include "render/ssao/blur_pass.hpp"
#include "render/ssao/occlusion_pass.hpp"
#include "render/ssao/occlusion_shader.hpp"
#include "render/stars2/stars2_pass.hpp"
#include "render/volume/bounding_box_pass.hpp"
#include "render/volume/raycast_pass.hpp"
#include "gltf_builder/gltf_builder.hpp"
#include "scene/scene_object.hpp"
#include "support/gl_test.hpp"
#include "support/scene_file.hpp"

namespace veltrane {
namespace {

using testing::GlCall;

// Mars and a rocket whose plume moves along x by one unit a second.
std::string small_show_scene() {
  tools::GltfBuilder b;
  const int plume = b.node("RocketPlume");
  b.animation(plume, "translation", b.floats({0.0f, 10.0f}, TINYGLTF_TYPE_SCALAR, 1),
              b.floats({0, 0, 0, 10, 0, 0}, TINYGLTF_TYPE_VEC3, 3));
  b.scene({b.node("Mars"), b.node("Rocket", {plume})});
  return testing::write_temp_glb(b, "small_show");
}

// The position of the first call, made while `program` is current, that
// uploads the uniform at `location` (or of the first glUseProgram(program)
// when no location is given).
std::optional<std::size_t> first_call_with(const std::vector<GlCall>& calls, GLuint program,
                                           std::optional<GLint> location) {
  double current = 0;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].name == "glUseProgram") {
      current = calls[i].args.at(0);
      if (!location && current == program) return i;
    } else if (location && current == program && calls[i].name.starts_with("glUniform") &&
               calls[i].args.at(0) == *location) {
      return i;
    }
  }
  return std::nullopt;
}

std::vector<std::size_t> positions_of(const std::vector<GlCall>& calls, const std::string& name) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < calls.size(); ++i)
    if (calls[i].name == name) at.push_back(i);
  return at;
}

class DemoWiring : public testing::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    auto assembled = Demo::assemble_from(small_show_scene());
    ASSERT_TRUE(assembled) << assembled.error().report();
    demo.emplace(*std::move(assembled));
  }
  void TearDown() override {
    demo.reset();
    GlTest::TearDown();
  }

  const PipelineStep::Pass& step(std::size_t index) const {
    return std::get<PipelineStep::Pass>(demo->pipeline().steps().at(index).step);
  }
  template <class P>
  const P& pass(std::size_t index) const {
    const auto* found = dynamic_cast<const P*>(step(index).pass.get());
    if (found == nullptr) throw std::runtime_error("step " + std::to_string(index) + " is another pass");
    return *found;
  }
  const Shared<FrameBuffer>& frame_buffer(std::size_t index) const { return step(index).frame_buffer; }

  std::optional<Demo> demo;
};

// The draw order, the frame buffers the steps draw into and the four blits
// between them: the scene depth into the nebula's, the nebula into the
// window, the scene depth into the window and into the volume's.
TEST_F(DemoWiring, StepsDrawInOrderWithTheFourBlits) {
  const auto& steps = demo->pipeline().steps();
  ASSERT_EQ(steps.size(), 14u);
  using K = RenderPass;
  const std::vector<RenderPass> kinds = {
      K::DeferredPbrGeometryPass, K::BlitAttachmentPass, K::Stars2Pass,     K::BlitAttachmentPass,
      K::SsaoOcclusionPass,       K::SsaoBlurPass,       K::SsaoBlurPass,   K::DeferredPbrLightingPass,
      K::BlitAttachmentPass,      K::ParticleRenderPass, K::BlitAttachmentPass, K::VolumeBoundingBoxPass,
      K::VolumeBoundingBoxPass,   K::VolumeRaycastPass};
  for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(step(i).pass->kind(), kinds[i]) << "step " << i;
  for (std::size_t i : {1, 3, 7, 8, 9, 10, 13}) EXPECT_EQ(frame_buffer(i).read()->handle(), 0u) << "step " << i;
  for (std::size_t i : {0, 2, 4, 5, 6, 11, 12}) EXPECT_NE(frame_buffer(i).read()->handle(), 0u) << "step " << i;

  const auto& g = frame_buffer(0);
  const auto& stars2 = pass<Stars2Pass>(2);
  struct BlitCase {
    std::size_t step;
    Attachment attachment;
    const Shared<FrameBuffer>* source;
    const Shared<FrameBuffer>* target;  // none: a record of the window's own
    const FrameBufferAttachable* source_storage;
    const FrameBufferAttachable* target_storage;
  };
  const BlitCase blits[] = {
      {1, Attachment::Depth, &g, &frame_buffer(2), nullptr, stars2.depth.storage.get()},
      {3, Attachment::Color(0), &frame_buffer(2), nullptr, stars2.stars.storage.get(), nullptr},
      {8, Attachment::Depth, &g, &frame_buffer(7), nullptr, nullptr},
      {10, Attachment::Depth, &g, &frame_buffer(11), nullptr, nullptr},
  };
  for (const auto& c : blits) {
    SCOPED_TRACE("blit at step " + std::to_string(c.step));
    const auto& blit = pass<BlitAttachmentPass>(c.step);
    EXPECT_EQ(blit.attachment, c.attachment);
    EXPECT_TRUE(blit.source_buffer.same_as(*c.source));
    if (c.target) {
      EXPECT_TRUE(blit.target_buffer.same_as(*c.target));
    } else {
      EXPECT_EQ(blit.target_buffer.read()->handle(), 0u);
      for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_FALSE(blit.target_buffer.same_as(frame_buffer(i)));
    }
    EXPECT_EQ(blit.source_storage.get(), c.source_storage);
    EXPECT_EQ(blit.target_storage.get(), c.target_storage);
  }
  EXPECT_EQ(pass<VolumeBoundingBoxPass>(11).culling, CullFace::Front);
  EXPECT_EQ(pass<VolumeBoundingBoxPass>(12).culling, CullFace::Back);
}

// Each input holds the output it reads: the occlusion works on view-space
// positions and normals, the lighting, the particles and the ray cast on
// world-space ones.
TEST_F(DemoWiring, InputsReadTheOutputsTheyAreFor) {
  const auto& geometry = pass<DeferredPbrGeometryPass>(0);
  const auto& occlusion = pass<SsaoOcclusionPass>(4);
  const auto& horizontal = pass<SsaoBlurPass>(5);
  const auto& vertical = pass<SsaoBlurPass>(6);
  const auto& lighting = pass<DeferredPbrLightingPass>(7);
  const auto& particles = pass<ParticleRenderPass>(9);
  const auto& back = pass<VolumeBoundingBoxPass>(11);
  const auto& front = pass<VolumeBoundingBoxPass>(12);
  const auto& raycast = pass<VolumeRaycastPass>(13);
  struct Connection {
    const char* input;
    const Texture* reads;
    const Texture* output;
  };
  const Connection connections[] = {
      {"occlusion positions", occlusion.positions.storage.get(), geometry.view_positions.storage.get()},
      {"occlusion normals", occlusion.normals.storage.get(), geometry.view_normals.storage.get()},
      {"horizontal blur", horizontal.occlusion.storage.get(), occlusion.occlusion.storage.get()},
      {"vertical blur", vertical.occlusion.storage.get(), horizontal.blurred.storage.get()},
      {"lighting positions", lighting.positions.storage.get(), geometry.world_positions.storage.get()},
      {"lighting normals", lighting.normals.storage.get(), geometry.world_normals.storage.get()},
      {"lighting albedo", lighting.albedo.storage.get(), geometry.albedo.storage.get()},
      {"lighting material", lighting.ao_roughness_metalness.storage.get(),
       geometry.ao_roughness_metalness.storage.get()},
      {"lighting occlusion", lighting.ssao.storage.get(), vertical.blurred.storage.get()},
      {"particle positions", particles.positions.storage.get(), geometry.world_positions.storage.get()},
      {"particle normals", particles.normals.storage.get(), geometry.world_normals.storage.get()},
      {"ray cast entry points", raycast.front.storage.get(), front.positions.storage.get()},
      {"ray cast exit points", raycast.back.storage.get(), back.positions.storage.get()},
      {"ray cast positions", raycast.positions.storage.get(), geometry.world_positions.storage.get()},
  };
  for (const auto& c : connections) {
    EXPECT_NE(c.output, nullptr) << c.input;
    EXPECT_EQ(c.reads, c.output) << c.input;
  }
  EXPECT_NE(raycast.transfer_function.storage, nullptr);
  EXPECT_EQ(particles.depth.storage, nullptr);
}

// At 56 s of the show a fixed step updates the scene, resets the particle
// step's values, applies the effect timeline to the occlusion pass's own
// program, then updates the emitters (from the plume as the scene update left
// it), the configuration (from the values of this step) and the system.
TEST_F(DemoWiring, AFixedStepRunsItsPartsInOrder) {
  const Duration elapsed = Duration::from_secs(56);
  const auto& script = demo->particle_script();
  ASSERT_EQ(script.rocket_plumes().size(), 1u);
  const auto& occlusion = pass<SsaoOcclusionPass>(4);
  const auto& shader = *occlusion.shader.read();
  const auto& system = *script.system().read();
  const GLuint occlusion_program = shader.program.handle();
  const GLuint compute_program = system.update_shader().program.handle();
  const GLint collisions = system.update_shader().uniforms.enable_collisions.data.uniform.location;
  const glm::vec3 plume_before(script.rocket_plumes()[0].read()->global_transform()[3]);

  testing::GlCallRecorder recorder;
  ASSERT_TRUE(demo->fixed_step(elapsed));
  const auto calls = recorder.calls();

  const glm::vec3 plume_after(script.rocket_plumes()[0].read()->global_transform()[3]);
  EXPECT_NE(plume_after, plume_before) << "the scene update moves the plume";
  EXPECT_EQ(script.system().read()->emitters().at(0).position, plume_after);

  // After 55 s the billboards shrink to 0.01 and particles collide: the reset
  // comes before the emitter update that sets them, and both reach the
  // configuration.
  const auto& config = script.system().read()->config();
  EXPECT_TRUE(config.can_collide);
  ASSERT_TRUE(std::holds_alternative<particles::BillboardRendering>(config.rendering));
  EXPECT_EQ(std::get<particles::BillboardRendering>(config.rendering).size, 0.01f);
  EXPECT_EQ(script.step_state().billboard_size, 0.01f);

  const auto timeline = first_call_with(calls, occlusion_program, std::nullopt);
  const auto configuration = first_call_with(calls, compute_program, collisions);
  const auto maps = positions_of(calls, "glMapBufferRange");
  const auto dispatches = positions_of(calls, "glDispatchCompute");
  ASSERT_TRUE(timeline) << "the timeline makes the occlusion pass's program current";
  ASSERT_TRUE(configuration) << "the configuration switches collisions on";
  ASSERT_EQ(dispatches.size(), 1u);
  // The emitters' upload, the step's emission counts, its live count.
  ASSERT_EQ(maps.size(), 3u);
  EXPECT_LT(*timeline, maps[0]);
  EXPECT_LT(maps[0], *configuration);
  EXPECT_LT(*configuration, maps[1]);
  EXPECT_LT(maps[1], dispatches[0]);
  EXPECT_GT(script.system().read()->particle_count(), 0u);

  float radius = 0, bias = 0;
  glGetUniformfv(occlusion_program, shader.uniforms.radius.data.uniform.location, &radius);
  glGetUniformfv(occlusion_program, shader.uniforms.bias.data.uniform.location, &bias);
  EXPECT_EQ(radius, 4.0f / 15.0f);
  EXPECT_EQ(bias, 0.25f / 15.0f);
}

}  // namespace
}  // namespace veltrane
