#pragma once

#include <string>

#include "gltf_builder/gltf_builder.hpp"

namespace veltrane::testing {

// Writes the builder's document as "<pid>_<name>.glb" in the temporary
// folder and returns its path; the file is removed when the test ends.
std::string write_temp_glb(const tools::GltfBuilder& builder, const std::string& name);

}  // namespace veltrane::testing
