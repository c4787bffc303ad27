#include "support/scene_file.hpp"

#include "support/temp_file.hpp"

namespace veltrane::testing {

std::string write_temp_glb(const tools::GltfBuilder& builder, const std::string& name) {
  const auto path = test_temp_path(name + ".glb");
  builder.save(path);
  return path.string();
}

}  // namespace veltrane::testing
