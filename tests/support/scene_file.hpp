#pragma once

#include <string>

#include "gltf_builder/gltf_builder.hpp"

namespace veltrane::testing {

// Writes the builder's document as "<pid>_<name>.glb" in the temporary
// folder and returns its path; the file is removed when the test ends.
std::string write_temp_glb(const tools::GltfBuilder& builder, const std::string& name);

// Moves the document's first image into a new view of PNG bytes whose length
// runs 1 MiB past its buffer, and returns that view.
int put_first_image_in_view_past_its_buffer(tools::GltfBuilder& builder);

}  // namespace veltrane::testing
