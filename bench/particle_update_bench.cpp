// One particle simulation step with 200,000 live particles (the rocket
// plume's steady state at 200,000 per second), with collisions off and on,
// measured against the step's memory floor: a compute program that only reads
// every record and writes it to the other buffer, with the step's bindings and
// work groups. Then where the step's time goes: its dispatch alone (with the
// counter's read-back that every dispatch case waits by), the host's part
// (emitter upload, stale-slot clear, each waited for by glFinish), and the
// dispatch with one part of the program taken out at a time. Every case is
// timed in the same run and given as a ratio to the floor; the figures go to
// particle_update_results.md beside this file.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "application/application.hpp"
#include "buffer/texture.hpp"
#include "gl/gl.hpp"
#include "glsl/particle_compute_comp.hpp"
#include "glsl/particle_compute_reference_comp.hpp"
#include "particles/system.hpp"
#include "shader/program.hpp"
#include "support/machine.hpp"
#include "support/timing.hpp"

namespace {

using namespace veltrane;
using namespace veltrane::particles;

constexpr std::uint32_t LIVE_PARTICLES = 200'000;
constexpr auto GROUPS = static_cast<std::uint32_t>((LIVE_PARTICLES - 1) / WORK_GROUP_SIZE + 1);

std::shared_ptr<Texture> constant_texture(GLsizei width, GLsizei height, std::array<float, 4> value) {
  std::vector<float> texels;
  texels.reserve(static_cast<std::size_t>(width) * height * 4);
  for (GLsizei i = 0; i < width * height; ++i) texels.insert(texels.end(), value.begin(), value.end());
  auto texture = std::make_shared<Texture>(TextureTarget::Texture2D);
  texture->bind();
  texture->upload_2d(GL_RGBA32F, width, height, GL_RGBA, GL_FLOAT, texels.data());
  texture->set_min_filter(GL_NEAREST);
  texture->set_mag_filter(GL_NEAREST);
  return texture;
}

// What the G-buffer holds everywhere: a surface far behind the particles, so
// that every sub-step of the collision test samples both textures and finds
// no hit.
constexpr std::array<float, 4> FAR_SURFACE_POSITION{0.0f, 0.0f, -1000.0f, 1.0f};
constexpr std::array<float, 4> FAR_SURFACE_NORMAL{0.0f, 0.0f, 1.0f, 0.0f};

// The system after one step has emitted 200,000 slow particles that stay in
// view and live through the whole run; no step emits afterwards.
class SteadyPlume {
 public:
  static SteadyPlume& get() {
    static SteadyPlume* plume = new SteadyPlume();
    return *plume;
  }

  ParticleSystem& system() { return *system_; }
  const std::string& error() const { return error_; }

  void set_collisions(bool on) {
    (void)system_->update_config([&](ParticleConfig& config) { config.can_collide = on; });
    collisions_ = on;
  }

  // Runs `program` as the step runs its own: the live particles in, the
  // other buffer out, the counter from zero, the emitter record, the step's
  // uniforms and work groups. Returns once the dispatch is issued.
  void dispatch(GLuint program) {
    const std::size_t current = system_->current_particle_buffer_index();
    glUseProgram(program);
    set_step_uniforms(program);
    glClearNamedBufferSubData(counter_, GL_R32UI, 0, sizeof(std::uint32_t), GL_RED_INTEGER, GL_UNSIGNED_INT,
                              nullptr);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, system_->particle_buffer(current).handle());
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 2, system_->particle_buffer(current ^ 1).handle());
    glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, 3, counter_);
    glBindBufferBase(GL_UNIFORM_BUFFER, 4, system_->emitter_buffer().handle());
    glMemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT | GL_ATOMIC_COUNTER_BARRIER_BIT);
    glDispatchCompute(GROUPS, 1, 1);
  }

  // The step's way back: the counter copied to a staging buffer, mapped and
  // read, and zeroed again through the staging buffer.
  std::uint32_t read_counter() {
    glMemoryBarrier(GL_ATOMIC_COUNTER_BARRIER_BIT);
    glCopyNamedBufferSubData(counter_, inspect_, 0, 0, sizeof(std::uint32_t));
    auto* value = static_cast<std::uint32_t*>(
        glMapNamedBufferRange(inspect_, 0, sizeof(std::uint32_t), GL_MAP_READ_BIT | GL_MAP_WRITE_BIT));
    const std::uint32_t count = *value;
    *value = 0;
    glUnmapNamedBuffer(inspect_);
    glCopyNamedBufferSubData(inspect_, counter_, 0, 0, sizeof(std::uint32_t));
    return count;
  }

  // Lifetime 0 in `slots` records of the buffer the step writes, past the
  // live ones, as the step clears what a buffer held beyond its new count.
  void clear_stale(std::uint32_t slots) {
    const auto& out = system_->particle_buffer(system_->current_particle_buffer_index() ^ 1);
    glClearNamedBufferSubData(out.handle(), GL_R32UI, LIVE_PARTICLES * sizeof(Std430Particle),
                              slots * sizeof(Std430Particle), GL_RED_INTEGER, GL_UNSIGNED_INT, nullptr);
  }

 private:
  SteadyPlume() {
    auto created = ParticleSystem::create(ParticleSystem::Settings{.capacity = 2 * LIVE_PARTICLES});
    if (!created) {
      error_ = created.error().report();
      return;
    }
    system_.emplace(std::move(*created));
    positions_ = constant_texture(1920, 1080, FAR_SURFACE_POSITION);
    normals_ = constant_texture(1920, 1080, FAR_SURFACE_NORMAL);
    ramp_ = std::make_shared<Texture>(TextureTarget::Texture1D);
    ramp_->bind();
    const std::uint8_t ramp_texels[16] = {255, 255, 255, 255, 255, 200, 68, 255, 255, 118, 68, 255, 0, 0, 0, 255};
    ramp_->upload_1d(GL_RGBA, 4, GL_RGBA, GL_UNSIGNED_BYTE, ramp_texels);
    ramp_->set_min_filter(GL_LINEAR);
    ramp_->set_mag_filter(GL_LINEAR);
    auto& compute = system_->update_shader();
    compute.program.use();
    compute.uniforms.view_project_matrix.set(glm::mat4(1.0f));
    compute.uniforms.scene_positions.set(positions_);
    compute.uniforms.scene_normals.set(normals_);
    (void)system_->update_config([&](ParticleConfig& config) { config.color_over_lifetime = ramp_; });

    const Emitter emitter{{0.0f, 0.0f, 0.0f}, ConeSource{{0.0f, 1.0f, 0.0f}, 0.2f, 0.3f, 0.0f, 0.1f},
                          {1e-4f, 2e-4f}, {0.0f, 0.0f}, {1e4f, 1e4f}, {0.0f, 0.0f, 0.0f}, 0.0f, LIVE_PARTICLES};
    (void)system_->update_emitters([&](std::vector<Emitter>& emitters) { emitters = {emitter}; });
    if (auto first = system_->update(FIXED_TIME_STEP); !first) error_ = first.error().report();

    glCreateBuffers(1, &counter_);
    glNamedBufferData(counter_, sizeof(std::uint32_t), nullptr, GL_DYNAMIC_DRAW);
    glCreateBuffers(1, &inspect_);
    glNamedBufferData(inspect_, sizeof(std::uint32_t), nullptr, GL_DYNAMIC_READ);
  }

  // What the step sets before its dispatch, for a program built here; the
  // system's own program has them already. Names the program lacks are -1
  // and ignored.
  void set_step_uniforms(GLuint program) const {
    const auto at = [program](const char* name) { return glGetUniformLocation(program, name); };
    // The count the next step starts from; the program holds the count its
    // last step started from.
    glUniform1ui(at("lastCount"), static_cast<GLuint>(system_->particle_count()));
    if (program == system_->update_shader().program.handle()) return;
    glUniform1f(at("timeDelta"), FIXED_TIME_STEP.as_secs_f32());
    glUniform1i(at("enableCollision"), collisions_ ? 1 : 0);
    const glm::mat4 identity(1.0f);
    glUniformMatrix4fv(at("viewProjectMatrix"), 1, GL_FALSE, &identity[0][0]);
    glUniform1i(at("scenePositions"), static_cast<GLint>(positions_->unit()));
    glUniform1i(at("sceneNormals"), static_cast<GLint>(normals_->unit()));
    glUniform1i(at("colorOverLifetime"), static_cast<GLint>(ramp_->unit()));
  }

  std::optional<ParticleSystem> system_;
  std::shared_ptr<Texture> positions_, normals_, ramp_;
  GLuint counter_ = 0;
  GLuint inspect_ = 0;
  bool collisions_ = false;
  std::string error_;
};

// A compute program of the bench; absent (with the reason) when its source
// does not build.
struct BenchProgram {
  std::optional<ShaderProgram> program;
  std::string error;
};

BenchProgram build(std::string_view source) {
  auto built = ShaderProgram::from_compute(source);
  if (!built) return {std::nullopt, built.error().report()};
  return {std::move(*built), {}};
}

// The reference program: all of the step's source before its main
// function, then `defines` and the reference's own main.
BenchProgram reference_program(std::string_view defines) {
  std::string source(glsl::particle_compute_comp);
  const auto main_at = source.find("\nvoid main()");
  if (main_at == std::string::npos) return {std::nullopt, "the step's source has no main function"};
  source.resize(main_at + 1);
  source.insert(source.find('\n') + 1, defines);
  return build(source + std::string(glsl::particle_compute_reference_comp));
}

// A change of the step's source: every `from` text replaced by its `to`.
struct Replacement {
  std::string_view from;
  std::string to;
};

// The step's program with the replacements made; the reason when a text is
// not in the source.
BenchProgram step_program_with(const std::vector<Replacement>& replacements) {
  std::string source(glsl::particle_compute_comp);
  for (const auto& [from, to] : replacements) {
    const auto at = source.find(from);
    if (at == std::string::npos) return {std::nullopt, fmt::format("the step's source has no `{}`", from)};
    source.replace(at, from.size(), to);
  }
  return build(source);
}

struct Case {
  std::string name;
  std::string what;
  bool collisions = false;
  std::function<BenchProgram()> make_program;  // the program a dispatch case runs
  std::function<void(SteadyPlume&, GLuint program)> iteration;
};

// One dispatch of the program, waited for as the step waits: by mapping the
// counter's copy (glFinish costs the driver more processor time).
void dispatch_and_wait(SteadyPlume& plume, GLuint program) {
  plume.dispatch(program);
  (void)plume.read_counter();
}

std::vector<Case> cases() {
  const auto reference = [](std::string defines) { return [=] { return reference_program(defines); }; };
  const auto system_program = std::function<BenchProgram()>{};
  const auto without = [](std::vector<Replacement> replacements) {
    return [=] { return step_program_with(replacements); };
  };
  const auto whole_step = [](SteadyPlume& plume, GLuint) {
    if (auto stepped = plume.system().update(FIXED_TIME_STEP); !stepped) throw stepped.error();
  };

  // Parts of the program taken out one at a time; a part that no particle of
  // the run uses (emission, the collision code while collisions are off) is
  // still run by the software rasteriser, which runs both sides of a branch.
  const auto no_colour = without({{"particle.color = colorAt(1.0 - particle.lifetime / particle.maxLifetime);", ""}});
  const auto no_jitter_hash = without({{"float u = randomNorm(seed);", "float u = 0.5;"}});
  const auto no_movement = without({{"  moveParticle(particle);\n", ""}});
  const auto no_collision_code =
      without({{"  float threshold = 5.0 * stepLength;", "  return;\n  float threshold = 5.0 * stepLength;"}});
  const auto no_emission_code = without({{"born = emitParticle(seed);", "born = particle;"}});
  const auto no_append = without({{"reserveGroupSlots(uint(emitted) + uint(survived));", "pid;"}});
  // The values the bench's G-buffer holds, so that every sub-step still takes
  // the same way through the test.
  const auto no_collision_reads = without(
      {{"textureLod(scenePositions, uv, 0.0).xyz", fmt::format("vec3(0.0, 0.0, {:.1f})", FAR_SURFACE_POSITION[2])},
       {"textureLod(sceneNormals, uv, 0.0).xyz", "vec3(0.0, 0.0, 1.0)"}});

  std::vector<Case> list;
  list.push_back({"floor", "memory floor: read every record, write it to the other buffer", false,
                  reference(""), dispatch_and_wait});
  list.push_back({"floor_group_append", "memory floor through the step's work-group append (3 barriers)", false,
                  reference("#define GROUP_APPEND\n"), dispatch_and_wait});
  for (const bool collisions : {false, true}) {
    const std::string on = collisions ? "on" : "off";
    const std::string suffix = collisions ? "_collisions" : "";
    const auto add = [&](std::string name, std::string what, std::function<BenchProgram()> program,
                         std::function<void(SteadyPlume&, GLuint)> iteration) {
      list.push_back({name + suffix, what + ", collisions " + on, collisions, std::move(program), std::move(iteration)});
    };
    add("step", "`ParticleSystem::update`", system_program, whole_step);
    // Built by the bench like the programs below, so that each part is the
    // difference of two programs built and run the same way.
    add("dispatch", "its program's dispatch and the counter's read-back alone", without({}), dispatch_and_wait);
    add("no_append", "dispatch storing each particle at its own slot instead of the append", no_append,
        dispatch_and_wait);
    add("no_emission_code", "dispatch without the emission code", no_emission_code, dispatch_and_wait);
    add("no_colour", "dispatch without the colour look-up", no_colour, dispatch_and_wait);
    add("no_jitter_hash", "dispatch without the jitter's hash", no_jitter_hash, dispatch_and_wait);
    add("no_movement", "dispatch without the ten movement sub-steps", no_movement, dispatch_and_wait);
    add(collisions ? "no_collision_reads" : "no_collision_code",
        collisions ? "dispatch whose collision test reads the G-buffer's constants instead of its two textures"
                   : "dispatch without the collision sub-steps",
        collisions ? no_collision_reads : no_collision_code, dispatch_and_wait);
  }
  list.push_back({"emitter_upload", "emitter upload alone (`update_emitters`)", false, system_program,
                  [](SteadyPlume& plume, GLuint) {
                    (void)plume.system().update_emitters([](std::vector<Emitter>&) {});
                    glFinish();
                  }});
  list.push_back({"stale_clear", "clear of 3,334 stale slots (one step's emission)", false, system_program,
                  [](SteadyPlume& plume, GLuint) {
                    plume.clear_stale(3'334);
                    glFinish();
                  }});
  return list;
}

struct Measured {
  std::string error;
  std::vector<double> ms;      // wall-clock time, one per round
  std::vector<double> cpu_ms;  // processor time of all the process's threads, one per round

  double median() const { return bench::median(ms); }
  double cpu_median() const { return bench::median(cpu_ms); }
};

// A case ready to run: its program built, or the reason it cannot run.
struct Prepared {
  const Case* c;
  std::optional<ShaderProgram> own_program;
  GLuint program = 0;
  Measured measured;
};

Prepared prepare(SteadyPlume& plume, const Case& c) {
  Prepared prepared{&c, std::nullopt, plume.system().update_shader().program.handle(), {}};
  if (c.make_program) {
    BenchProgram built = c.make_program();
    if (!built.program) {
      prepared.measured.error = built.error;
      return prepared;
    }
    prepared.own_program = std::move(built.program);
    prepared.program = prepared.own_program->handle();
  }
  return prepared;
}

// One run of the case, waited for; nothing when it has failed.
void run_once(SteadyPlume& plume, Prepared& prepared, bool timed) {
  if (!prepared.measured.error.empty()) return;
  plume.set_collisions(prepared.c->collisions);
  glFinish();
  const auto begin = std::chrono::steady_clock::now();
  const double cpu_begin = bench::processor_time_ms();
  try {
    prepared.c->iteration(plume, prepared.program);
  } catch (const Error& error) {
    prepared.measured.error = error.report();
    return;
  }
  const double cpu_end = bench::processor_time_ms();
  const auto end = std::chrono::steady_clock::now();
  if (!timed) return;
  prepared.measured.ms.push_back(bench::milliseconds(end - begin));
  prepared.measured.cpu_ms.push_back(cpu_end - cpu_begin);
}

void write_results(const std::vector<Prepared>& all, int rounds, const std::string& load_before) {
  const auto path = std::filesystem::path(__FILE__).parent_path() / "particle_update_results.md";
  std::ofstream out(path);
  const auto find = [&](std::string_view name) -> const Measured& {
    for (const auto& p : all)
      if (p.c->name == name) return p.measured;
    static const Measured none{"not run", {}, {}};
    return none;
  };
  const Measured& floor = find("floor");
  const auto ratio = [](double value, double of) { return of > 0 ? value / of : 0.0; };
  out << "# Particle simulation step (written by particle_update_bench)\n\n"
      << bench::machine_and_load_lines(load_before)
      << "Every case runs over the same 200,000 live 80-byte particle records, two buffers of 400,000 "
         "records, 3,125 work groups of 64. Every dispatch case waits for the GPU at its end as the step "
         "does, by mapping the counter's copy; emitter_upload and stale_clear wait "
         "by glFinish. The memory floor reads "
         "every record and writes it to the other buffer and does nothing else. A G-buffer surface far "
         "behind the particles makes every sub-step of the collision test read both textures.\n\n"
      << fmt::format("Each of {} rounds runs every case once, in another order each round, so that all cases "
                     "see the same load and none always follows the same one; "
                     "a figure is the median over the rounds and a ratio the ratio of medians. The processor "
                     "time is that of all the process's threads (the driver's workers do the GPU's work): "
                     "other load on the machine stretches the wall clock far more than it.\n\n",
                     rounds)
      << "| case | what runs | wall ms | × floor | processor ms | × floor |\n|---|---|---|---|---|---|\n";
  for (const auto& p : all) {
    const Measured& m = p.measured;
    if (!m.error.empty())
      out << fmt::format("| {} | {} | failed: {} | | | |\n", p.c->name, p.c->what, m.error);
    else
      out << fmt::format("| {} | {} | {:.3f} | {:.2f} | {:.3f} | {:.2f} |\n", p.c->name, p.c->what, m.median(),
                         ratio(m.median(), floor.median()), m.cpu_median(),
                         ratio(m.cpu_median(), floor.cpu_median()));
  }
  const auto goal = [&](std::string_view name, double limit) {
    const Measured& m = find(name);
    const double wall = ratio(m.median(), floor.median());
    return fmt::format("{:.2f} × the floor (processor time {:.2f} ×), goal at most {} ×: {}", wall,
                       ratio(m.cpu_median(), floor.cpu_median()), limit,
                       m.error.empty() && wall > 0 && wall <= limit ? "met" : "not met");
  };
  // What each part costs: the dispatch's processor time less that of the
  // dispatch without it.
  out << "\n## Where the step's processor time goes\n\n"
      << "Each part is the dispatch's processor time less that of the same dispatch without the part; the "
         "parts overlap a little, so they do not add up exactly.\n\n"
      << "| part | collisions off (ms) | collisions on (ms) |\n|---|---|---|\n";
  const auto part = [&](std::string_view without, const std::string& suffix) {
    const Measured& whole = find("dispatch" + suffix);
    const Measured& rest = find(std::string(without) + suffix);
    return whole.error.empty() && rest.error.empty() ? whole.cpu_median() - rest.cpu_median() : 0.0;
  };
  out << fmt::format("| reading and writing the records (the floor) | {:.2f} | {:.2f} |\n", floor.cpu_median(),
                     floor.cpu_median());
  for (const auto& [name, what] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
           {"no_append", "the work-group append (barriers, shared and counter atomics)"},
           {"no_emission_code", "the emission code (run although no invocation emits)"},
           {"no_movement", "the ten movement sub-steps, collision test included"},
           {"no_colour", "the colour look-up"},
           {"no_jitter_hash", "the jitter's hash"}})
    out << fmt::format("| {} | {:.2f} | {:.2f} |\n", what, part(name, ""), part(name, "_collisions"));
  out << fmt::format("| the collision code while collisions are off | {:.2f} | |\n", part("no_collision_code", ""))
      << fmt::format("| the collision test's two texture reads per sub-step | | {:.2f} |\n",
                     part("no_collision_reads", "_collisions"))
      << fmt::format("| the step's host part: uniforms, emitter upload, stale-slot clear (the step less its dispatch) "
                     "| {:.2f} | {:.2f} |\n",
                     find("step").cpu_median() - find("dispatch").cpu_median(),
                     find("step_collisions").cpu_median() - find("dispatch_collisions").cpu_median())
      << fmt::format("| the emitter upload, measured alone | {:.3f} | |\n", find("emitter_upload").cpu_median())
      << fmt::format("| the clear of one step's emission of stale slots, measured alone | {:.3f} | |\n",
                     find("stale_clear").cpu_median());

  out << "\n## Goals\n\n"
      << "- step without collisions: " << goal("step", 2) << "\n"
      << "- step with collisions: " << goal("step_collisions", 3) << "\n";
}

}  // namespace

// particle_update_bench [ROUNDS] [CASE...]: ROUNDS rounds (default 100) of the
// named cases (default all).
int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  const std::vector<std::string> wanted(argv + std::min(argc, 2), argv + argc);
  bench::keep_freed_memory();
  const std::string load_before = bench::load_average();
  auto app = Application::create(64, 64);
  SteadyPlume& plume = SteadyPlume::get();
  if (!plume.error().empty()) {
    std::fprintf(stderr, "%s\n", plume.error().c_str());
    return 1;
  }
  static const std::vector<Case> every = cases();
  std::vector<Prepared> all;
  for (const Case& c : every)
    if (wanted.empty() || std::find(wanted.begin(), wanted.end(), c.name) != wanted.end())
      all.push_back(prepare(plume, c));
  // Round 0 builds the driver's code. Each round runs the cases in another
  // order: what a case leaves in the processor's caches (the two buffers are
  // 32 MB together) changes the next one's time, so no case may always
  // follow the same one.
  std::vector<std::size_t> order(all.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::mt19937 shuffle(17);
  for (int round = 0; round <= rounds; ++round) {
    for (const std::size_t i : order) run_once(plume, all[i], round > 0);
    std::shuffle(order.begin(), order.end(), shuffle);
  }
  for (const auto& p : all)
    std::printf("%-32s %s\n", p.c->name.c_str(),
                p.measured.error.empty()
                    ? fmt::format("{:9.3f} ms wall {:9.3f} ms processor", p.measured.median(), p.measured.cpu_median())
                          .c_str()
                    : p.measured.error.c_str());
  write_results(all, rounds, load_before);
  return 0;
}
