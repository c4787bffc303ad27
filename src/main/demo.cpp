/*
 * Builds the show once and then drives it. assemble_from loads the scene, fills a seeded noise
 * density volume, starts the particle script and the star program, and sets the global GL state.
 * It then creates every render pass, points each pass's inputs at the storages of the passes that
 * produce them, orders the passes in a RenderPipeline and prepares it for the start-up size. The
 * results move into State, which the Demo alone owns. fixed_step advances the scenes, the effect
 * timeline and the particles, while resize and draw go straight to the pipeline.
 */
#include "main/demo.hpp"

#include <optional>

#include "application/application.hpp"
#include "buffer/frame_buffer.hpp"
#include "core/fatal.hpp"
#include "core/log.hpp"
#include "core/release.hpp"
#include "core/shared.hpp"
#include "gl/gl.hpp"
#include "main/effect_timeline.hpp"
#include "particles/script.hpp"
#include "render/blit.hpp"
#include "render/deferred/geometry_pass.hpp"
#include "render/deferred/lighting_pass.hpp"
#include "render/particle/particle_render_pass.hpp"
#include "render/pipeline.hpp"
#include "render/ssao/blur_pass.hpp"
#include "render/ssao/occlusion_pass.hpp"
#include "render/stars/stars_shader.hpp"
#include "render/stars2/stars2_pass.hpp"
#include "render/volume/bounding_box_pass.hpp"
#include "render/volume/raycast_pass.hpp"
#include "scene/scene.hpp"
#include "scene/scene_manager.hpp"
#include "scene/scene_object.hpp"
#include "volume/density.hpp"
#include "volume/open_simplex_noise.hpp"
#include "volume/volume_info.hpp"
#include "volume/volume_textures.hpp"

namespace veltrane {

namespace {

// One logger, fetched on the first call and then returned by reference for every log line of this
// file.
const auto& log() {
  static const auto logger = logging::get("veltrane");
  return logger;
}

// The first object named "Mars" among the current scene's trees, roots in
// order, each tree in depth-first pre-order.
Shared<SceneObject> find_mars(const Shared<SceneManager>& scene_manager) {
  // The read view is kept for the whole search, so the scene pointer and its roots are read under
  // the same access.
  const auto manager = scene_manager.read();
  const Scene* scene = manager->current();
  if (scene == nullptr) fatal("no scene to show: the scene file could not be imported or holds no scene");
  for (const auto& root : scene->objects) {
    auto found = root.read()->find_by_name("Mars");
    // Moves the handle out of the optional so no extra copy of the shared handle is made.
    if (found) return *std::move(found);
  }
  // fatal ends the assembly here, so the function needs no value after the loop.
  fatal("the current scene holds no object named \"Mars\"");
}

// Blits between frame buffers are plain records whose rectangles are worked
// out on their first draw.
std::unique_ptr<BlitAttachmentPass> blit(Attachment attachment, Shared<FrameBuffer> source,
                                         Shared<FrameBuffer> target,
                                         std::shared_ptr<FrameBufferAttachable> source_storage,
                                         std::shared_ptr<FrameBufferAttachable> target_storage) {
  return std::make_unique<BlitAttachmentPass>(attachment, std::move(source), std::move(target),
                                              std::move(source_storage), std::move(target_storage));
}

}  // namespace

// In the order of creation; released in the reverse order.
struct Demo::State {
  Shared<SceneManager> scene_manager;
  DensityData density;
  particles::ParticleScript particles;  // the plumes it follows, the system it drives
  StarsShader stars;
  Shared<SsaoOcclusionShader> ssao_shader;  // the effect timeline's reference
  std::unique_ptr<RenderPipeline> pipeline;

  // The pipeline goes first because it was built from the scene manager, the particle system and
  // the SSAO shader's pass. The scene manager, the first thing created, goes last.
  ~State() { release_in_order(pipeline, ssao_shader, stars, particles, density, scene_manager); }
};

// Private, so the only way to get a Demo is through assemble_from, and state_ always holds a fully
// built State.
Demo::Demo(std::unique_ptr<State> state) : state_(std::move(state)) {}
// The move operations and destructor are defaulted here, where State is complete, because
// unique_ptr<State> needs the complete type to destroy it.
Demo::Demo(Demo&&) noexcept = default;
Demo& Demo::operator=(Demo&&) noexcept = default;
Demo::~Demo() = default;

// The application is not read; the assembly works on whatever GL context is current, which the
// window's creation has made.
Result<Demo> Demo::assemble(Application& /*app*/) { return assemble_from(DEMO_SCENE_PATH); }

Result<Demo> Demo::assemble_from(const std::string& scene_path) {
  VLOG_INFO(log(), "Loading scenes using gltf");
  auto scene_manager = Shared<SceneManager>::make();
  // The scene load comes first and is given the count of texture units the rest of the assembly
  // takes, so the scene's textures leave them free.
  scene_manager.write()->load(scene_path, TEXTURE_UNITS_AFTER_SCENE_LOAD);
  VLOG_INFO(log(), "Loaded scenes");

  // A fixed seed makes the noise, and so the density volume, the same on every run.
  const OpenSimplexNoise noise(VOLUME_NOISE_SEED);
  DensityData density = fill_volume(noise, VOLUME_RADIUS, VOLUME_NOISE_SCALE);
  std::shared_ptr<Texture> density_texture = create_density_texture(density);
  Texture transfer_function = create_transfer_function_texture();

  VLOG_INFO(log(), "Loading models...");
  VLOG_INFO(log(), "Done loading models!");

  Shared<SceneObject> mars = find_mars(scene_manager);
  // The volume info is built from the density, its texture, the box size and the Mars object. The
  // two bounding-box passes read it below before the ray-cast pass takes it by move, so that move
  // must stay last.
  VolumeInfo volume = VolumeInfo::of_density(density_texture, density, VOLUME_BOX_SIZE, mars);

  // The lambda ends the read access when it returns, and VEL_TRY returns its error from
  // assemble_from. current() cannot be null here because find_mars has already stopped on that
  // case.
  auto particles = VEL_TRY([&] {
    const auto manager = scene_manager.read();
    return particles::ParticleScript::start(*manager->current());
  }());

  VLOG_DEBUG(log(), "Setting up Stars Shader...");
  auto stars_result = StarsShader::create();
  // Unlike the passes below, a failing star program stops through fatal rather than returning an
  // error.
  if (!stars_result) fatal("failed to set up the star-field program: " + stars_result.error().report());
  StarsShader stars = *std::move(stars_result);
  // The program must be in use before its uniform is set. The aspect is fixed at 16:9, the ratio
  // of 1920 x 1080, and nothing in this file changes it on resize.
  stars.program.use();
  stars.uniforms.aspect.set(16.0f / 9.0f);

  // Depth test with less-than, back-face culling and a black, opaque clear colour are set once for
  // the whole show, before any pass is prepared.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);

  VLOG_DEBUG(log(), "Setting up rendering pipeline");
  // Each VEL_TRY_CTX returns at once with its context text on failure, so any later pass is not
  // created.
  auto occlusion = VEL_TRY_CTX(SsaoOcclusionPass::create(), "failed to set up ssao occlusion pass");
  // true builds the horizontal blur and false the vertical one, as the two error texts name them.
  auto horizontal_blur =
      VEL_TRY_CTX(SsaoBlurPass::create(true), "failed to set up horizontal ssao blur pass");
  auto vertical_blur =
      VEL_TRY_CTX(SsaoBlurPass::create(false), "failed to set up vertical ssao blur pass");
  // Culling front faces keeps the box's far side, which becomes the ray cast's back positions; the
  // next pass culls back faces for the near side.
  auto volume_back = VEL_TRY_CTX(VolumeBoundingBoxPass::create(volume, CullFace::Front),
                                 "failed to set up volume back pass");
  auto volume_front = VEL_TRY_CTX(VolumeBoundingBoxPass::create(volume, CullFace::Back),
                                  "failed to set up volume front pass");
  auto raycast =
      VEL_TRY_CTX(VolumeRaycastPass::create(std::move(volume)), "failed to set up volume raycast pass");
  auto stars2 = VEL_TRY_CTX(Stars2Pass::create(NEBULA_COUNT), "failed to set up stars2 pass");
  // The particle pass draws the same system that the particle script drives in fixed_step.
  auto particle_pass = VEL_TRY_CTX(ParticleRenderPass::create(particles.system()),
                                   "failed to set up particle render pass");
  auto geometry =
      VEL_TRY_CTX(DeferredPbrGeometryPass::create(), "failed to set up deferred pbr geometry pass");
  auto lighting =
      VEL_TRY_CTX(DeferredPbrLightingPass::create(), "failed to set up deferred pbr lighting pass");

  // The shader handle is copied out before the occlusion pass is moved into the pipeline;
  // fixed_step hands it to the effect timeline.
  Shared<SsaoOcclusionShader> ssao_shader = occlusion->shader;

  // Each input's storage is set to the storage of the output that produces it, so both passes
  // share one texture. For example, occlusion feeds the horizontal blur, which feeds the vertical
  // blur, which feeds lighting's ssao input. All links must be made before the passes are moved
  // into the pipeline and before prepare.
  occlusion->positions.storage = geometry->view_positions.storage;
  occlusion->normals.storage = geometry->view_normals.storage;
  horizontal_blur->occlusion.storage = occlusion->occlusion.storage;
  vertical_blur->occlusion.storage = horizontal_blur->blurred.storage;
  lighting->positions.storage = geometry->world_positions.storage;
  lighting->normals.storage = geometry->world_normals.storage;
  lighting->albedo.storage = geometry->albedo.storage;
  lighting->ao_roughness_metalness.storage = geometry->ao_roughness_metalness.storage;
  lighting->ssao.storage = vertical_blur->blurred.storage;
  particle_pass->positions.storage = geometry->world_positions.storage;
  particle_pass->normals.storage = geometry->world_normals.storage;
  // The transfer-function texture moves into a shared storage that only the ray cast reads.
  raycast->transfer_function.storage = std::make_shared<Texture>(std::move(transfer_function));
  raycast->front.storage = volume_front->positions.storage;
  raycast->back.storage = volume_back->positions.storage;
  raycast->positions.storage = geometry->world_positions.storage;

  auto pipeline = std::make_unique<RenderPipeline>(scene_manager);
  // The nebula's storages are taken before stars2 is moved into the pipeline at the add below.
  const auto nebula_depth = stars2->depth.storage;
  const auto nebula_colour = stars2->stars.storage;

  // The geometry pass gets its own frame buffer g, whose depth is blitted into three other targets
  // below.
  const Shared<FrameBuffer> g = pipeline->add_pass(std::move(geometry));
  // s starts empty; its depth comes from the nebula's depth storage in the next blit, and the
  // nebula pass then draws into it.
  const auto s = Shared<FrameBuffer>::make();
  // d wraps the window's default frame buffer, the target of the nebula colour blit.
  const auto d = Shared<FrameBuffer>::make(FrameBuffer::default_frame_buffer());
  // Copies the geometry depth from g into s, whose depth storage is the nebula pass's depth
  // texture, before the nebula pass draws there.
  pipeline->add_default_pass(blit(Attachment::Depth, g, s, nullptr, nebula_depth));
  pipeline->add_pass_with_frame_buffer(std::move(stars2), s);
  // Copies the nebula colour from s to the window. A null storage on a side leaves that side's
  // attachment to the frame buffer itself.
  pipeline->add_default_pass(blit(Attachment::Color(0), s, d, nebula_colour, nullptr));
  pipeline->add_pass(std::move(occlusion));
  pipeline->add_pass(std::move(horizontal_blur));
  pipeline->add_pass(std::move(vertical_blur));
  // The lighting pass's frame buffer l is kept so the next blit can copy the geometry depth into
  // it before the particle pass is added.
  const Shared<FrameBuffer> l = pipeline->add_default_pass(std::move(lighting));
  pipeline->add_default_pass(blit(Attachment::Depth, g, l, nullptr, nullptr));
  pipeline->add_default_pass(std::move(particle_pass));
  // v receives the geometry depth before the back box pass draws into it, so the box's far side is
  // tested against the scene's depth.
  const auto v = Shared<FrameBuffer>::make();
  pipeline->add_default_pass(blit(Attachment::Depth, g, v, nullptr, nullptr));
  pipeline->add_pass_with_frame_buffer(std::move(volume_back), v);
  pipeline->add_pass(std::move(volume_front));
  pipeline->add_default_pass(std::move(raycast));

  // Prepared for DEMO_WIDTH x DEMO_HEIGHT, the same size the frame loop starts from, so a resize
  // is sent only when the window's size differs.
  VEL_TRY_CTX(pipeline->prepare(DEMO_WIDTH, DEMO_HEIGHT), "failed to prepare rendering pipeline");
  VLOG_DEBUG(log(), "Set up rendering pipeline");

  // Called after the last step that can return an error, so a failed assembly never leaves the
  // particle frame loop begun.
  particles.begin_frame_loop();
  // The designated initialisers follow the declaration order of State, which its destructor
  // releases in reverse.
  return Demo(std::unique_ptr<State>(new State{.scene_manager = std::move(scene_manager),
                                                .density = std::move(density),
                                                .particles = std::move(particles),
                                                .stars = std::move(stars),
                                                .ssao_shader = std::move(ssao_shader),
                                                .pipeline = std::move(pipeline)}));
}

// The steps run in a fixed order, and an error from any particle call returns at once, skipping
// the later calls.
Result<void> Demo::fixed_step(Duration elapsed) {
  {
    // Every scene is advanced by one FIXED_TIME_STEP, not by elapsed. The write access ends with
    // this block, before the particle calls run.
    auto manager = state_->scene_manager.write();
    for (auto& scene : manager->scenes) scene.update(FIXED_TIME_STEP);
  }
  // The per-step reset comes before the emitters are updated for this step.
  state_->particles.reset_step();
  // Called on every step; once the cut-off is passed it sets the same late values again each time.
  apply_effect_timeline(state_->ssao_shader, elapsed);
  VEL_TRY(state_->particles.update_emitters(elapsed));
  VEL_TRY(state_->particles.update_config());
  VEL_TRY(state_->particles.update_system());
  return {};
}

// Only the pipeline is resized; the star program's aspect stays as assembly set it.
void Demo::resize(std::uint32_t width, std::uint32_t height) { state_->pipeline->resize(width, height); }

void Demo::draw(Duration elapsed, Duration frame_time) { state_->pipeline->draw(elapsed, frame_time); }

// Never null after assembly, since state_ always holds a pipeline.
const RenderPipeline& Demo::pipeline() const { return *state_->pipeline; }
const particles::ParticleScript& Demo::particle_script() const { return state_->particles; }

}  // namespace veltrane
