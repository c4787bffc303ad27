// The particle render pass at 1920x1080 with the show's own particles: the
// demo's particle script runs against the scene file up to a moment of the
// show (one fixed step per frame), then the pass draws those particles into
// the window again and again. Where its time goes: the same draw into a 1x1
// viewport (vertex and geometry stages, no fill), with quads that never
// reach the screen, and with a flat fill instead of the sprite. Every case of
// a moment runs in turn, round after round; the figures go to
// particle_render_results.md beside this file.
//
//   particle_render_bench [ROUNDS]
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "application/application.hpp"
#include "glsl/particle_render_frag.hpp"
#include "glsl/particle_render_geom.hpp"
#include "glsl/particle_render_vert.hpp"
#include "mesh/screen_triangle.hpp"
#include "mesh/simple.hpp"
#include "particles/script.hpp"
#include "render/blit.hpp"
#include "render/deferred/geometry_pass.hpp"
#include "render/particle/particle_render_pass.hpp"
#include "render/pipeline.hpp"
#include "scene/scene.hpp"
#include "scene/scene_manager.hpp"
#include "support/machine.hpp"
#include "support/timing.hpp"

namespace {

using namespace veltrane;
using namespace veltrane::particles;

constexpr std::uint32_t WIDTH = 1920;
constexpr std::uint32_t HEIGHT = 1080;
// Moments of the two burns and of the landing (collisions from 50 s on).
constexpr double MOMENTS_S[] = {10.0, 15.0, 20.0, 25.0, 30.0, 49.0, 52.0, 56.0};
// Fixed steps per frame: the show runs about 24 while its particles burn.
constexpr int STEPS_PER_FRAME = 24;

std::filesystem::path scene_file() {
  const char* root = std::getenv("VELTRANE_ASSET_ROOT");
  return std::filesystem::path(root ? root : "build/assets") / "res/models/final/final.glb";
}

// The show's scene and particles, advanced step by step as the demo's fixed
// steps advance them.
class ShowParticles {
 public:
  static std::optional<ShowParticles> start(std::string& error) {
    auto manager = Shared<SceneManager>::make();
    manager.write()->load(scene_file().string());
    if (manager.read()->current() == nullptr) {
      error = "the scene file holds no scene";
      return std::nullopt;
    }
    auto script = [&] {
      const auto scenes = manager.read();
      return ParticleScript::start(*scenes->current());
    }();
    if (!script) {
      error = script.error().report();
      return std::nullopt;
    }
    script->begin_frame_loop();
    return ShowParticles(std::move(manager), std::move(*script));
  }

  // Runs fixed steps until the show's clock reaches `seconds`, with
  // `frame()` after every STEPS_PER_FRAME of them, where the show draws.
  Result<void> advance_to(double seconds, const std::function<void()>& frame) {
    while (elapsed_.as_secs_f32() < seconds) {
      if (++steps_ % STEPS_PER_FRAME == 0) frame();
      elapsed_ += FIXED_TIME_STEP;
      for (auto& scene : manager_.write()->scenes) scene.update(FIXED_TIME_STEP);
      script_.reset_step();
      VEL_TRY(script_.update_emitters(elapsed_));
      VEL_TRY(script_.update_config());
      VEL_TRY(script_.update_system());
    }
    return {};
  }

  const Shared<SceneManager>& manager() const { return manager_; }
  const Shared<ParticleSystem>& system() const { return script_.system(); }
  Duration elapsed() const { return elapsed_; }

 private:
  ShowParticles(Shared<SceneManager> manager, ParticleScript script)
      : manager_(std::move(manager)), script_(std::move(script)) {}

  Shared<SceneManager> manager_;
  ParticleScript script_;
  Duration elapsed_{};
  long steps_ = 0;
};

// A render program of the bench, with the uniforms that ParticleSystem::render
// and the pass give the program's own: it draws the system's current buffer
// as render does.
class BenchProgram {
 public:
  static std::optional<BenchProgram> build(std::string_view geometry, std::string_view fragment,
                                           std::string& error) {
    const ShaderProgram::Stages stages{ShaderStage{ShaderKind::Vertex, glsl::particle_render_vert},
                                       ShaderStage{ShaderKind::Geometry, geometry},
                                       ShaderStage{ShaderKind::Fragment, fragment}};
    auto program = ShaderProgram::from_sources(stages);
    if (!program) {
      error = program.error().report();
      return std::nullopt;
    }
    return BenchProgram(std::move(*program));
  }

  void draw(ParticleSystem& system, const glm::mat4& view_project) const {
    const auto* billboard = std::get_if<BillboardRendering>(&system.config().rendering);
    const GLuint handle = program_.handle();
    const auto at = [handle](const char* name) { return glGetUniformLocation(handle, name); };
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_COLOR, GL_SRC_COLOR);
    glBlendEquation(GL_MAX);
    system.vao().bind();  // its attributes point at the current buffer since the pass's last draw
    program_.use();
    glUniformMatrix4fv(at("viewProjectMatrix"), 1, GL_FALSE, &view_project[0][0]);
    glUniform1ui(at("particleType"), PARTICLE_TYPE_BILLBOARD);
    glUniform1f(at("size"), billboard ? billboard->size : 0.0f);
    glUniform1f(at("aspect"), static_cast<float>(WIDTH) / static_cast<float>(HEIGHT));
    const bool sprite = billboard && billboard->texture;
    glUniform1i(at("billboardTexture"), sprite ? static_cast<GLint>(billboard->texture->unit()) : 0);
    glUniform1ui(at("billboardTexturePresent"), sprite ? 1u : 0u);
    glMemoryBarrier(GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT);
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(system.particle_count()));
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }

 private:
  explicit BenchProgram(ShaderProgram program) : program_(std::move(program)) {}
  ShaderProgram program_;
};

// The source with `from` replaced by `to`; empty when `from` is not in it.
std::string replaced(std::string_view source, std::string_view from, std::string_view to) {
  std::string text(source);
  const auto at = text.find(from);
  if (at == std::string::npos) return {};
  return text.replace(at, from.size(), to);
}

struct Case {
  std::string name;
  std::string what;
  std::function<void()> draw;
  std::string error;
  std::vector<double> ms;
  std::vector<double> cpu_ms;
};

// The window's pixels after one draw onto a cleared (black) window.
std::vector<std::uint8_t> image_of(const std::function<void()>& draw) {
  glClear(GL_COLOR_BUFFER_BIT);
  draw();
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(WIDTH) * HEIGHT * 4);
  glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

std::size_t differing_pixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < a.size(); i += 4)
    if (!std::equal(a.begin() + i, a.begin() + i + 4, b.begin() + i)) ++count;
  return count;
}

struct Moment {
  double seconds = 0;
  std::uint64_t particles = 0;
  std::vector<Case> cases;
  std::size_t lit_pixels = 0;
  std::string pixel_check;
};

Moment measure(ShowParticles& show, RenderPipeline& scene_depth, ParticleRenderPass& pass, double seconds,
               int rounds, std::string& error) {
  Moment moment{seconds};
  // The G-buffer of the frame, and what the pass hands the compute program
  // for the collision test.
  const auto frame = [&] {
    scene_depth.draw(show.elapsed(), FIXED_TIME_STEP);
    auto system = show.system().write();
    auto& compute = system->update_shader();
    compute.program.use();
    compute.uniforms.view_project_matrix.set(show.manager().read()->current()->view_project_matrix);
    compute.uniforms.scene_positions.set(pass.positions.storage);
    compute.uniforms.scene_normals.set(pass.normals.storage);
  };
  if (auto advanced = show.advance_to(seconds, frame); !advanced) {
    error = advanced.error().report();
    return moment;
  }
  // The scene's depth in the window, as the show has it when its particles
  // are drawn; particles never write depth, so it stays for every draw.
  scene_depth.draw(show.elapsed(), FIXED_TIME_STEP);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  const glm::mat4 view_project = show.manager().read()->current()->view_project_matrix;
  moment.particles = show.system().read()->particle_count();
  const ScreenTriangle triangle;
  const SimpleMesh cube = SimpleMesh::cube();

  const auto full_view = [] { glViewport(0, 0, WIDTH, HEIGHT); };
  const auto one_pixel = [] { glViewport(0, 0, 1, 1); };
  const auto draw_pass = [&] {
    const auto manager = show.manager().read();
    pass.draw(DrawContext{*manager->current(), triangle, cube, show.elapsed(), FIXED_TIME_STEP,
                          RenderPass::ParticleRenderPass});
  };
  std::vector<std::optional<BenchProgram>> programs;
  const auto program_case = [&](std::string name, std::string what, const std::string& geometry,
                                const std::string& fragment) {
    Case c{std::move(name), std::move(what), {}, {}, {}, {}};
    if (geometry.empty() || fragment.empty()) {
      c.error = "the render program's source has changed";
      return c;
    }
    auto& program = programs.emplace_back(BenchProgram::build(geometry, fragment, c.error));
    const std::size_t index = programs.size() - 1;
    if (program)
      c.draw = [&, index] {
        full_view();
        programs[index]->draw(*show.system().write(), view_project);
      };
    return c;
  };
  programs.reserve(4);

  const std::string geometry(glsl::particle_render_geom);
  const std::string fragment(glsl::particle_render_frag);
  moment.cases.push_back({"pass", "the particle pass", [&] {
                            full_view();
                            draw_pass();
                          }});
  moment.cases.push_back({"pass_1x1", "the particle pass into a 1x1 viewport: vertex and geometry stages", [&] {
                            one_pixel();
                            draw_pass();
                            full_view();
                          }});
  moment.cases.push_back(program_case("no_quads_on_screen", "quads placed outside the view: no fill at all",
                                      replaced(geometry, "gl_Position = center + ", "gl_Position = vec4(3.0, 3.0, 0.0, 1.0) + 0.0 * "),
                                      fragment));
  moment.cases.push_back(program_case("flat_fill", "quads filled with the particle's colour, no sprite",
                                      geometry, replaced(fragment, "if (billboardTexturePresent) {", "if (false) {")));

  const std::string cull =
      "  if (any(greaterThan(low, vec2(center.w))) || any(lessThan(high, vec2(-center.w)))) return;\n"
      "  if (center.z > center.w || center.z < -center.w) return;\n";
  moment.cases.push_back(program_case("pass_without_cull", "the pass's program emitting the quads outside the view too",
                                      replaced(geometry, cull, ""), fragment));
  // The pass's image: its lit pixels are counted, and the pass without the
  // cull, the one case compared with it, must draw the same pixels.
  draw_pass();
  glFinish();
  const auto reference = image_of(draw_pass);
  for (std::size_t i = 0; i < reference.size(); i += 4)
    if (reference[i] || reference[i + 1] || reference[i + 2]) ++moment.lit_pixels;

  for (Case& c : moment.cases)
    if (c.draw && c.name == "pass_without_cull")
      moment.pixel_check = fmt::format("Pixels that differ between the pass and the pass without the cull: {}.",
                                       differing_pixels(reference, image_of(c.draw)));
  // Each round starts at another case, so that no case always follows the
  // same one.
  for (int round = 0; round <= rounds; ++round) {
    for (std::size_t i = 0; i < moment.cases.size(); ++i) {
      Case& c = moment.cases[(i + static_cast<std::size_t>(round)) % moment.cases.size()];
      if (!c.draw) continue;
      glClear(GL_COLOR_BUFFER_BIT);
      glFinish();
      const auto begin = std::chrono::steady_clock::now();
      const double cpu_begin = bench::processor_time_ms();
      c.draw();
      glFinish();
      const double cpu_end = bench::processor_time_ms();
      const auto end = std::chrono::steady_clock::now();
      if (round == 0) continue;  // the driver builds its code at the first draw
      c.ms.push_back(bench::milliseconds(end - begin));
      c.cpu_ms.push_back(cpu_end - cpu_begin);
    }
  }
  return moment;
}

void write_results(const std::vector<Moment>& moments, int rounds, const std::string& load_before) {
  const auto path = std::filesystem::path(__FILE__).parent_path() / "particle_render_results.md";
  std::ofstream out(path);
  out << "# Particle render pass at 1920x1080 (written by particle_render_bench)\n\n"
      << bench::machine_and_load_lines(load_before)
      << "The show's own particles: the demo's particle script runs against the scene file up to each moment, "
         "with a G-buffer pass every 24 fixed steps (a frame of the burns) for the collision test; the pass then draws them into the window against the "
         "scene's depth from the G-buffer pass, with the show's camera, billboard size and sprite, onto a black "
         "window. "
      << fmt::format("Each of {} rounds draws every case of a moment once, in turn, starting at another case "
                     "each round; a figure is the median over the rounds. The processor time is that of all the process's threads.\n\n",
                     rounds);
  for (const Moment& m : moments) {
    out << fmt::format("## {:.1f} s of show: {} particles, {} lit pixels\n\n", m.seconds, m.particles, m.lit_pixels);
    if (!m.pixel_check.empty()) out << m.pixel_check << "\n\n";
    out << "| case | what runs | wall ms | processor ms |\n|---|---|---|---|\n";
    for (const Case& c : m.cases) {
      if (!c.error.empty())
        out << fmt::format("| {} | {} | failed: {} | |\n", c.name, c.what, c.error);
      else
        out << fmt::format("| {} | {} | {:.2f} | {:.2f} |\n", c.name, c.what, bench::median(c.ms), bench::median(c.cpu_ms));
    }
    const auto cpu = [&](std::string_view name) {
      for (const Case& c : m.cases)
        if (c.name == name && c.error.empty()) return bench::median(c.cpu_ms);
      return 0.0;
    };
    if (cpu("pass") > 0 && cpu("pass_without_cull") > 0)
      out << fmt::format("\nProcessor time: the 1x1 viewport (vertex and geometry stages) is {:.0f} % of the pass, "
                         "the fill the rest; the pass takes {:.2f} of the time it takes without the cull.\n",
                         100 * cpu("pass_1x1") / cpu("pass"), cpu("pass") / cpu("pass_without_cull"));
    out << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  bench::keep_freed_memory();
  const std::string load_before = bench::load_average();
  auto app = Application::create(WIDTH, HEIGHT);
  if (!std::filesystem::exists(scene_file())) {
    std::fprintf(stderr, "no scene file %s\n", scene_file().c_str());
    return 1;
  }
  std::string error;
  auto show = ShowParticles::start(error);
  if (!show) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glClearColor(0, 0, 0, 1);

  // The G-buffer pass and the depth blit into the window, wired as the demo
  // wires them; the particle pass is drawn apart.
  auto geometry = DeferredPbrGeometryPass::create();
  auto pass = ParticleRenderPass::create(show->system());
  if (!geometry || !pass) {
    std::fprintf(stderr, "%s\n", (geometry ? pass.error() : geometry.error()).report().c_str());
    return 1;
  }
  (*pass)->positions.storage = (*geometry)->world_positions.storage;
  (*pass)->normals.storage = (*geometry)->world_normals.storage;
  RenderPipeline scene_depth(show->manager());
  const Shared<FrameBuffer> g_buffer = scene_depth.add_pass(std::move(*geometry));
  const auto window = Shared<FrameBuffer>::make(FrameBuffer::default_frame_buffer());
  scene_depth.add_default_pass(std::make_unique<BlitAttachmentPass>(Attachment::Depth, g_buffer, window));
  if (auto prepared = scene_depth.prepare(WIDTH, HEIGHT); !prepared) {
    std::fprintf(stderr, "%s\n", prepared.error().report().c_str());
    return 1;
  }
  (*pass)->resize(WIDTH, HEIGHT);

  std::vector<Moment> moments;
  for (const double seconds : MOMENTS_S) {
    moments.push_back(measure(*show, scene_depth, **pass, seconds, rounds, error));
    if (!error.empty()) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    for (const Case& c : moments.back().cases)
      std::printf("%5.1f s %-22s %s\n", seconds, c.name.c_str(),
                  c.error.empty() ? fmt::format("{:9.2f} ms wall {:9.2f} ms processor", bench::median(c.ms), bench::median(c.cpu_ms)).c_str()
                                  : c.error.c_str());
  }
  write_results(moments, rounds, load_before);
  return 0;
}
