/*
 * Runs a GPU particle simulation on two storage buffers used in turn. Each update maps the emitter
 * uniform block to write this step's emission counts. It then dispatches the compute program,
 * which reads the previous buffer and appends particles to the other. Finally it reads the atomic
 * counter back as the live count and resets the counter. render draws that many points from the
 * current buffer, and the slots past the live count in each buffer hold zeros, which
 * clear_stale_slots keeps true.
 */
#include "particles/system.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <type_traits>

#include "core/random.hpp"
#include "core/release.hpp"
#include "gl/gl.hpp"
#include "particles/emission.hpp"
#include "particles/point_size_guard.hpp"

namespace veltrane::particles {

namespace {

// Each entry is a float attribute read at its field's offset, with sizeof(Std430Particle) as the
// stride.
struct ParticleAttribute {
  GLuint location;
  GLint components;
  std::size_t offset;
};
constexpr ParticleAttribute PARTICLE_ATTRIBUTES[] = {
    {0, 3, offsetof(Std430Particle, position)},
    {1, 3, offsetof(Std430Particle, velocity)},
    {2, 4, offsetof(Std430Particle, color)},
    {3, 1, offsetof(Std430Particle, lifetime)},
};

// Points the bound vertex array's attributes at the buffer bound to
// GL_ARRAY_BUFFER: a vertex array keeps the buffer each pointer was set with,
// so this runs again whenever the current particle buffer changes.
void point_attributes_at_array_buffer() {
  for (const auto& attribute : PARTICLE_ATTRIBUTES) {
    glEnableVertexAttribArray(attribute.location);
    glVertexAttribPointer(attribute.location, attribute.components, GL_FLOAT, GL_FALSE,
                          sizeof(Std430Particle), reinterpret_cast<const void*>(attribute.offset));
  }
}

// Lifetime 0 in every slot from `from` to `to` of the bound storage buffer:
// zeroed records are dead.
void zero_slots(std::uint64_t from, std::uint64_t to) {
  // An empty or reversed range issues no clear, so callers may pass from >= to.
  if (from >= to) return;
  // Clearing with GL_R32UI and null data writes 0 to every 32-bit word of the range, so all fields
  // become zero, not just lifetime. Slot indices are scaled to byte offsets.
  glClearBufferSubData(GL_SHADER_STORAGE_BUFFER, GL_R32UI,
                       static_cast<GLintptr>(from * sizeof(Std430Particle)),
                       static_cast<GLsizeiptr>((to - from) * sizeof(Std430Particle)), GL_RED_INTEGER,
                       GL_UNSIGNED_INT, nullptr);
}

}  // namespace

ParticleSystem::ParticleSystem(Objects objects, std::uint64_t capacity)
    : vao_(std::move(objects.vao)),
      particle_buffers_(std::move(objects.particle_buffers)),
      particle_shader_(std::move(objects.particle_shader)),
      update_shader_(std::move(objects.update_shader)),
      particle_counter_buffer_(std::move(objects.counter)),
      particle_counter_inspect_buffer_(std::move(objects.inspect)),
      emitter_buffer_(std::move(objects.emitter_buffer)),
      capacity_(capacity) {}

Result<ParticleSystem> ParticleSystem::create(const Settings& settings) {
  VertexArrayObject vao;
  auto particle_shader = VEL_TRY_CTX(ParticleRenderShader::create(), "failed to setup particle render shader");
  auto update_shader = VEL_TRY_CTX(ParticleComputeShader::create(settings.compute_source),
                                   "failed to setup particle compute shader");
  // The vertex array is bound before any buffer, so the attribute pointers set at the end of
  // create are recorded in it.
  vao.bind();

  BufferObject<Std140RawEmitter> emitter_buffer(GL_UNIFORM_BUFFER, GL_DYNAMIC_DRAW);
  emitter_buffer.bind();
  emitter_buffer.allocate(MAX_EMITTER_COUNT);
  // Every record starts with emit 0 and zero padding, so nothing is emitted before an emitter is
  // configured.
  VEL_TRY_CTX(emitter_buffer.map(GL_MAP_WRITE_BIT,
                                 [](std::span<Std140RawEmitter> records) {
                                   for (auto& record : records) clear_unused(record);
                                 }),
              "failed to initialize emitters");

  std::array particle_buffers{BufferObject<Std430Particle>(GL_SHADER_STORAGE_BUFFER, GL_DYNAMIC_DRAW),
                              BufferObject<Std430Particle>(GL_SHADER_STORAGE_BUFFER, GL_DYNAMIC_DRAW)};
  for (auto& buffer : particle_buffers) {
    buffer.bind();
    buffer.allocate(settings.capacity);
    // New storage is undefined; it must read as dead particles.
    zero_slots(0, settings.capacity);
  }

  BufferObject<std::uint32_t> counter(GL_ATOMIC_COUNTER_BUFFER, GL_DYNAMIC_DRAW);
  counter.bind();
  counter.allocate(1);
  // The inspect buffer is the host-readable copy of the counter. Copying its zero into the counter
  // starts the atomic count at 0.
  BufferObject<std::uint32_t> inspect(GL_COPY_WRITE_BUFFER, GL_DYNAMIC_READ);
  inspect.bind();
  const std::uint32_t zero = 0;
  inspect.upload(std::span(&zero, 1));
  glCopyBufferSubData(GL_COPY_WRITE_BUFFER, GL_ATOMIC_COUNTER_BUFFER, 0, 0, sizeof(std::uint32_t));

  update_shader.program.use();
  // Buffer 0 is the first current buffer, so the attribute pointers are first set for it.
  glBindBuffer(GL_ARRAY_BUFFER, particle_buffers[0].handle());
  point_attributes_at_array_buffer();
  vao.unbind();
  for (auto& buffer : particle_buffers) buffer.unbind();

  return ParticleSystem({.vao = std::move(vao),
                         .particle_buffers = std::move(particle_buffers),
                         .particle_shader = std::move(particle_shader),
                         .update_shader = std::move(update_shader),
                         .counter = std::move(counter),
                         .inspect = std::move(inspect),
                         .emitter_buffer = std::move(emitter_buffer)},
                        settings.capacity);
}

ParticleSystem::~ParticleSystem() {
  release_in_order(vao_, particle_buffers_, particle_shader_, update_shader_, particle_counter_buffer_,
                   particle_counter_inspect_buffer_, emitter_buffer_, emitters_, config_.rendering,
                   config_.color_over_lifetime);
}

Result<void> ParticleSystem::upload_emitters() {
  // A list longer than the uniform block is refused before any mapping, which leaves the buffer as
  // it was.
  if (emitters_.size() > MAX_EMITTER_COUNT) return fail("too many emitters");
  emitter_buffer_.bind();
  return with_context(emitter_buffer_.map(GL_MAP_READ_BIT | GL_MAP_WRITE_BIT,
                                          [this](std::span<Std140RawEmitter> records) {
                                            for (std::size_t i = 0; i < records.size(); ++i) {
                                              // emit is written as 0 here; only update writes a
                                              // nonzero count, so reconfiguring emits nothing by
                                              // itself.
                                              if (i < emitters_.size())
                                                records[i] = to_raw(emitters_[i], 0);
                                              else
                                                clear_unused(records[i]);
                                            }
                                          }),
                      "failed to configure emitters");
}

void ParticleSystem::upload_collision_switch() {
  update_shader_.program.use();
  update_shader_.uniforms.enable_collisions.set(config_.can_collide);
}

Result<void> ParticleSystem::update(Duration step) {
  // count starts at the live count, so the dispatch covers every old particle even when nothing is
  // emitted.
  std::uint64_t count = particle_count_;
  const float dt = step.as_secs_f32();

  emitter_buffer_.bind();
  VEL_TRY_CTX(emitter_buffer_.map(GL_MAP_READ_BIT | GL_MAP_WRITE_BIT,
                                  [&](std::span<Std140RawEmitter> records) {
                                    // Emitters beyond the record count get no record, emit nothing
                                    // and keep their bursts.
                                    const std::size_t used = std::min(emitters_.size(), records.size());
                                    for (std::size_t i = 0; i < used; ++i) {
                                      Emitter& emitter = emitters_[i];
                                      const float r = next_unit_float();
                                      const std::uint32_t emit =
                                          emission_count(emitter.emit_rate, dt, r, emitter.burst);
                                      // The maximum, not the sum: 100 live particles with an
                                      // emission of 30 give 100 invocations, and 10 live with 30
                                      // emitted give 30.
                                      count = std::max<std::uint64_t>(count, emit);
                                      // A burst is spent once it has been mapped, even if the
                                      // dispatch below is then skipped.
                                      emitter.burst = 0;
                                      records[i] = to_raw(emitter, emit);
                                    }
                                  }),
              "failed to update emitter buffer");

  // With no live particles and nothing to emit, the buffers are not swapped and the live count
  // stays 0.
  if (count == 0) return {};
  // Appends past the capacity are dropped anyway; covering more invocations
  // would only exceed the dispatch limits.
  count = std::min(count, capacity_);

  const std::size_t old_index = current_particle_buffer_index_;
  // The index flips between 0 and 1 before the dispatch, so render afterwards draws from the
  // buffer written in this step.
  const std::size_t new_index = old_index ^ 1;
  current_particle_buffer_index_ = new_index;
  auto& old_buffer = particle_buffers_[old_index];
  auto& new_buffer = particle_buffers_[new_index];

  vao_.bind();
  update_shader_.program.use();
  update_shader_.uniforms.delta_time.set(dt);
  if (config_.color_over_lifetime) config_.color_over_lifetime->bind();
  update_shader_.uniforms.color_over_lifetime.set(config_.color_over_lifetime);
  // The previous step's live count, which may be smaller than the dispatch count after emission.
  update_shader_.uniforms.last_count.set(static_cast<std::uint32_t>(particle_count_));

  new_buffer.bind();
  old_buffer.bind();
  particle_counter_buffer_.bind();
  emitter_buffer_.bind();
  // Storage binding 1 receives the previous step's buffer and binding 2 the one written now. The
  // counter and the emitter block take bindings 3 and 4.
  glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, old_buffer.handle());
  glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 2, new_buffer.handle());
  glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, 3, particle_counter_buffer_.handle());
  glBindBufferBase(GL_UNIFORM_BUFFER, 4, emitter_buffer_.handle());

  // Makes the previous dispatch's storage writes visible to this one.
  glMemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT);

  // Rounded-up division: 1000 particles with a group size of 256 give 999 / 256 + 1 = 4 groups.
  // count is at least 1 here, so count - 1 cannot wrap.
  const std::uint64_t groups = (count - 1) / WORK_GROUP_SIZE + 1;
  // Checked before the narrowing cast to GLuint below.
  if (groups > std::numeric_limits<std::uint32_t>::max())
    return std::unexpected(Error("particle count out of range").context("failed to update particles"));
  update_shader_.program.use();
  glDispatchCompute(static_cast<GLuint>(groups), 1, 1);

  // A buffer copy reads the counter: only the buffer-update bit makes the
  // shaders' increments visible to it (the atomic-counter bit orders later
  // atomic-counter accesses only).
  glMemoryBarrier(GL_ATOMIC_COUNTER_BARRIER_BIT | GL_BUFFER_UPDATE_BARRIER_BIT);
  particle_counter_buffer_.bind();
  particle_counter_inspect_buffer_.bind();
  glCopyBufferSubData(GL_ATOMIC_COUNTER_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0, sizeof(std::uint32_t));

  // A value read from a mapping whose unmap fails is lost with it: the live
  // count changes only once the whole read has succeeded.
  std::uint32_t counted = 0;
  VEL_TRY_CTX(particle_counter_inspect_buffer_.map(GL_MAP_READ_BIT | GL_MAP_WRITE_BIT,
                                                   [&counted](std::span<std::uint32_t> value) {
                                                     counted = value[0];
                                                     // Leaving 0 in the inspect buffer lets the copy
                                                     // after the map reset the GPU counter.
                                                     value[0] = 0;
                                                   }),
              "failed to read particle counter");
  particle_count_ = counted;
  // Copies that zero back into the atomic counter, so the next dispatch's appends start at slot 0.
  glCopyBufferSubData(GL_COPY_WRITE_BUFFER, GL_ATOMIC_COUNTER_BUFFER, 0, 0, sizeof(std::uint32_t));

  // Only the buffer just written is cleared. The other keeps its held_ value until it is written
  // again.
  clear_stale_slots(new_index);
  return {};
}

// The appends filled slots 0 to particle_count - 1 of the buffer; what it held
// beyond them from two steps ago is cleared, which keeps the invariant.
void ParticleSystem::clear_stale_slots(std::size_t buffer_index) {
  auto& buffer = particle_buffers_[buffer_index];
  // Example: 500 slots held from two steps ago and 320 live now clear slots 320 to 499. If the
  // count grew, the appends have already overwritten the old range.
  if (held_[buffer_index] > particle_count_) {
    // Makes the dispatch's storage writes complete before the clear overwrites the same buffer.
    glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
    buffer.bind();
    zero_slots(particle_count_, held_[buffer_index]);
  }
  // Recorded even when nothing is cleared, so held_ tracks how far this buffer's written records
  // reach.
  held_[buffer_index] = particle_count_;
}

std::string ParticleSystem::to_string() const {
  std::string emitters = "[";
  // The string starts as "[", so size() > 1 holds only after the first entry, and commas fall only
  // between entries.
  for (const auto& emitter : emitters_) emitters += (emitters.size() > 1 ? ", " : "") + particles::to_string(emitter);
  emitters += "]";
  return fmt::format(
      "ParticleSystem {{ vao: {}, particle_buffers: [{}, {}], current_particle_buffer_index: {}, "
      "particle_shader: ParticleRenderShader {{ program: {} }}, update_shader: ParticleComputeShader {{ program: {} }}, "
      "particle_counter_buffer: {}, particle_counter_inspect_buffer: {}, particle_count: {}, emitter_buffer: {}, "
      "emitters: {}, config: {} }}",
      vao_.to_string(), particle_buffers_[0].to_string(), particle_buffers_[1].to_string(),
      current_particle_buffer_index_, particle_shader_.program.handle(), update_shader_.program.handle(),
      particle_counter_buffer_.to_string(), particle_counter_inspect_buffer_.to_string(), particle_count_,
      emitter_buffer_.to_string(), emitters, particles::to_string(config_));
}

void ParticleSystem::render() {
  // With no live particles, render changes no GL state.
  if (particle_count_ == 0) return;

  // Depth writes are turned off; depth testing itself is left as it was.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  // With GL_MAX the blend factors are ignored: each channel keeps the larger of the fragment and
  // framebuffer values, so overlapping particles show the brightest one instead of adding up.
  glBlendFunc(GL_SRC_COLOR, GL_SRC_COLOR);
  glBlendEquation(GL_MAX);

  vao_.bind();
  particle_shader_.program.use();

  // Only the point branch constructs the guard, so billboard drawing leaves the point size
  // untouched.
  std::optional<PointSizeGuard> point_size;  // restores the size when render ends
  std::visit(
      [&](auto& rendering) {
        using R = std::decay_t<decltype(rendering)>;
        if constexpr (std::is_same_v<R, BillboardRendering>) {
          particle_shader_.uniforms.particle_type.set(PARTICLE_TYPE_BILLBOARD);
          particle_shader_.uniforms.size.set(rendering.size);
          particle_shader_.uniforms.billboard_texture.set(rendering.texture);
          if (rendering.texture) rendering.texture->bind();
        } else {
          particle_shader_.uniforms.particle_type.set(PARTICLE_TYPE_POINT);
          point_size.emplace(rendering.size);
          // The geometry stage draws points as squares; it takes their
          // half-width in normalised device units.
          GLint viewport[4] = {0, 0, 1, 1};
          glGetIntegerv(GL_VIEWPORT, viewport);
          // Example: size 8 on an 800-pixel-wide viewport gives 0.01. A width of 0 or less is
          // treated as 1.
          particle_shader_.uniforms.size.set(rendering.size / static_cast<float>(std::max(viewport[2], 1)));
        }
      },
      config_.rendering);

  const auto& buffer = particle_buffers_[current_particle_buffer_index_];
  buffer.bind();
  glBindBuffer(GL_ARRAY_BUFFER, buffer.handle());
  point_attributes_at_array_buffer();
  // Makes the compute program's writes visible to vertex fetching before the draw.
  glMemoryBarrier(GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT);
  glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(static_cast<std::uint32_t>(particle_count_)));

  // Blending and depth writes go back to off and on whatever they were before; the blend equation
  // and function stay as set above.
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

}  // namespace veltrane::particles
