#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "buffer/buffer_object.hpp"
#include "buffer/vertex_array.hpp"
#include "core/duration.hpp"
#include "core/error.hpp"
#include "glsl/particle_compute_comp.hpp"
#include "particles/compute_shader.hpp"
#include "particles/config.hpp"
#include "particles/emitter.hpp"
#include "particles/particle_record.hpp"
#include "particles/raw_emitter.hpp"
#include "particles/render_shader.hpp"

namespace veltrane::particles {

// Particles live in GPU memory only: two storage buffers take turns, each step
// the compute program reads the live particles from one, emits new ones and
// appends the survivors to the other through an atomic counter, and the host
// reads back four bytes: the new live count.
//
// Invariant between steps: in each particle buffer every slot at or past the
// number of particles it holds has lifetime 0, so the one slot past the live
// particles that the compute program reads is dead, and nothing stale is ever
// drawn or simulated again.
class ParticleSystem {
 public:
  struct Settings {
    std::uint64_t capacity = PARTICLE_CAPACITY;  // particles per buffer
    std::string_view compute_source = glsl::particle_compute_comp;
  };

  static Result<ParticleSystem> create(const Settings& settings);
  static Result<ParticleSystem> create() { return create(Settings{}); }

  ParticleSystem(ParticleSystem&&) noexcept = default;
  ParticleSystem& operator=(ParticleSystem&&) noexcept = default;
  ~ParticleSystem();

  // Runs the change on the emitter list, then writes it to the GPU; more than
  // MAX_EMITTER_COUNT emitters (one) is the error "too many emitters".
  template <class Change>
  Result<void> update_emitters(Change&& change) {
    std::forward<Change>(change)(emitters_);
    return upload_emitters();
  }

  // Runs the change on the configuration, then hands the collision switch to
  // the compute program.
  template <class Change>
  Result<void> update_config(Change&& change) {
    std::forward<Change>(change)(config_);
    upload_collision_switch();
    return {};
  }

  // One simulated step of `step` length.
  Result<void> update(Duration step);

  // Draws the live particles of the latest step into the bound frame buffer.
  void render();

  std::uint64_t particle_count() const { return particle_count_; }
  std::size_t current_particle_buffer_index() const { return current_particle_buffer_index_; }
  std::uint64_t capacity() const { return capacity_; }
  const std::vector<Emitter>& emitters() const { return emitters_; }
  const ParticleConfig& config() const { return config_; }
  const BufferObject<Std430Particle>& particle_buffer(std::size_t index) const { return particle_buffers_[index]; }
  const BufferObject<Std140RawEmitter>& emitter_buffer() const { return emitter_buffer_; }
  const VertexArrayObject& vao() const { return vao_; }

  // "ParticleSystem { vao: ..., particle_buffers: ..., ... }", fields in order.
  std::string to_string() const;

  // The programs' uniforms that the render pass sets each frame.
  ParticleComputeShader& update_shader() { return update_shader_; }
  ParticleRenderShader& particle_shader() { return particle_shader_; }
  const ParticleComputeShader& update_shader() const { return update_shader_; }
  const ParticleRenderShader& particle_shader() const { return particle_shader_; }

 private:
  // What create() builds, handed over by name: the counter and the inspect
  // buffer are of one type.
  struct Objects {
    VertexArrayObject vao;
    std::array<BufferObject<Std430Particle>, 2> particle_buffers;
    ParticleRenderShader particle_shader;
    ParticleComputeShader update_shader;
    BufferObject<std::uint32_t> counter;
    BufferObject<std::uint32_t> inspect;
    BufferObject<Std140RawEmitter> emitter_buffer;
  };
  ParticleSystem(Objects objects, std::uint64_t capacity);

  Result<void> upload_emitters();
  void upload_collision_switch();
  void clear_stale_slots(std::size_t buffer_index);

  VertexArrayObject vao_;
  std::array<BufferObject<Std430Particle>, 2> particle_buffers_;
  std::size_t current_particle_buffer_index_ = 0;
  ParticleRenderShader particle_shader_;
  ParticleComputeShader update_shader_;
  BufferObject<std::uint32_t> particle_counter_buffer_;
  BufferObject<std::uint32_t> particle_counter_inspect_buffer_;
  std::uint64_t particle_count_ = 0;
  BufferObject<Std140RawEmitter> emitter_buffer_;
  std::vector<Emitter> emitters_;
  ParticleConfig config_;
  std::uint64_t capacity_;
  // Particles each buffer held when it was last written (0 while untouched).
  std::array<std::uint64_t, 2> held_{0, 0};
};

}  // namespace veltrane::particles
