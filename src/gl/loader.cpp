/*
 * Loads the OpenGL entry points through glad and stops fatally on a version below REQUIRED_VERSION
 * or on any entry point the program calls that is left null. After those checks it runs the
 * on_entry_points_loaded hook, then queries and caches the context's limits. limits() only reads
 * that cache, so it must follow a finished load_entry_points.
 */
#include "gl/loader.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/fatal.hpp"
#include "gl_entry_points.hpp"

namespace veltrane::gl {

namespace {

// Reset at the start of each load, so limits from an earlier context do not outlive a new load.
std::optional<Limits> queried_limits;

}  // namespace

std::optional<std::string> version_fault(int loaded_version) {
  if (loaded_version <= 0) return "failed to load the OpenGL entry points: the context reports no OpenGL version";
  // GLAD_MAKE_VERSION packs major before minor, so a plain comparison orders versions: a 4.5
  // context reports "version 4.5, but the program needs 4.6".
  if (loaded_version < REQUIRED_VERSION)
    return fmt::format("the OpenGL context has version {}.{}, but the program needs {}.{}",
                       GLAD_VERSION_MAJOR(loaded_version), GLAD_VERSION_MINOR(loaded_version),
                       GLAD_VERSION_MAJOR(REQUIRED_VERSION), GLAD_VERSION_MINOR(REQUIRED_VERSION));
  return std::nullopt;
}

std::vector<std::string> missing_entry_points() {
  std::vector<std::string> missing;
// The list macro expands this once per entry point the program calls, naming each one whose glad
// pointer is null.
#define VELTRANE_NOTE_IF_MISSING(name) \
  if (glad_##name == nullptr) missing.emplace_back(#name);
  VELTRANE_USED_GL_ENTRY_POINTS(VELTRANE_NOTE_IF_MISSING)
#undef VELTRANE_NOTE_IF_MISSING
  return missing;
}

void load_entry_points(GLADloadfunc load) {
  queried_limits.reset();
  if (auto fault = version_fault(gladLoadGL(load))) fatal(*std::move(fault));
  if (const auto missing = missing_entry_points(); !missing.empty())
    fatal(fmt::format("the OpenGL driver lacks the entry points {}", fmt::join(missing, ", ")));
  on_entry_points_loaded();
  Limits found;
  glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &found.max_combined_texture_image_units);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &found.max_texture_size);
  // Stored only after both queries, so limits() never returns a half-filled record.
  queried_limits = found;
}

const Limits& limits() {
  if (!queried_limits) fatal("the OpenGL limits are read before the entry points are loaded");
  return *queried_limits;
}

}  // namespace veltrane::gl
