/*
 * Compiles and links a program from two sources and attaches the program's name to any failure as
 * context.
 */
#include "render/volume/program_lookup.hpp"

namespace veltrane {

Result<ShaderProgram> build_named_program(std::string_view vertex_source,
                                          std::string_view fragment_source,
                                          std::string_view program_name) {
  return with_context(ShaderProgram::from_vertex_fragment(vertex_source, fragment_source),
                      fmt::format("failed to create {} shader program", program_name));
}

}  // namespace veltrane
