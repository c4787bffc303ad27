// Reading a file into the reader's document, with the checks the reader
// leaves out: JSON nested deep enough to overflow its stack, and an image
// whose buffer view lies outside its buffer.

#include "gltf/gltf_import.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tiny_gltf.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gltf_builder/gltf_builder.hpp"
#include "support/scene_file.hpp"
#include "support/temp_file.hpp"

namespace veltrane::gltf {
namespace {

using testing::test_temp_path;
using testing::write_temp_glb;
using tools::GltfBuilder;

std::string write_temp_text(const std::string& text, const std::string& name) {
  const auto path = test_temp_path(name).string();
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// The smallest document, with `extras` in its asset record, which is itself
// two levels deep.
std::string asset_with_extras(const std::string& extras) {
  return R"({"asset":{"version":"2.0","extras":)" + extras + "}}";
}
std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(ImportFile, ReadsTextOrBinaryByTheFilesName) {
  GltfBuilder b;
  b.floats({0, 1, 2}, TINYGLTF_TYPE_VEC3, 3);
  const auto glb = write_temp_glb(b, "import_binary");
  std::string error;
  const auto binary = import_file(glb, error);
  ASSERT_TRUE(binary.has_value()) << error;
  EXPECT_EQ(binary->model.accessors.size(), 1u);

  const auto gltf = write_temp_text(asset_with_extras("{}"), "import_text.gltf");
  EXPECT_TRUE(import_file(gltf, error).has_value()) << error;

  // The same bytes under the other name go to the other reader.
  const auto binary_as_text = test_temp_path("import_binary_as.gltf");
  std::filesystem::copy_file(glb, binary_as_text);
  EXPECT_FALSE(import_file(binary_as_text.string(), error).has_value());
  EXPECT_FALSE(import_file(write_temp_text(asset_with_extras("{}"), "import_text_as.glb"), error).has_value());
}

TEST(ImportFile, AMissingFileIsAnErrorWithItsReason) {
  std::string error;
  EXPECT_FALSE(import_file(test_temp_path("absent.glb").string(), error).has_value());
  EXPECT_FALSE(error.empty());
}

TEST(ImportFile, RefusesJsonNestedDeeperThan512Levels) {
  std::string error;
  EXPECT_TRUE(import_file(write_temp_text(asset_with_extras(nested_arrays(510)), "deep_512.gltf"), error))
      << error;
  EXPECT_FALSE(import_file(write_temp_text(asset_with_extras(nested_arrays(511)), "deep_513.gltf"), error));
  EXPECT_EQ(error, "the JSON document nests deeper than 512 levels");
}

TEST(ImportFile, CountsTheNestingOfABinaryFilesJsonChunk) {
  GltfBuilder b;
  b.floats({0, 1, 2}, TINYGLTF_TYPE_VEC3, 3);
  // One array holding the next, 600 deep, written by the reader's own writer.
  tinygltf::Value deep(tinygltf::Value::Array{});
  for (int i = 0; i < 600; ++i) deep = tinygltf::Value(tinygltf::Value::Array{deep});
  b.model.asset.extras = tinygltf::Value(tinygltf::Value::Object{{"deep", deep}});
  std::string error;
  EXPECT_FALSE(import_file(write_temp_glb(b, "deep_binary"), error));
  EXPECT_EQ(error, "the JSON document nests deeper than 512 levels");
}

TEST(ImportFile, BracketsInsideStringsDoNotNest) {
  const std::string brackets = "\"\\\"" + std::string(1000, '[') + "\"";
  std::string error;
  EXPECT_TRUE(import_file(write_temp_text(asset_with_extras(brackets), "brackets.gltf"), error)) << error;
}

TEST(ImportFile, RefusesAnImageWhoseViewLiesOutsideItsBuffer) {
  GltfBuilder b;
  b.solid_texture();
  const int view = testing::put_first_image_in_view_past_its_buffer(b);
  std::string error;
  EXPECT_FALSE(import_file(write_temp_glb(b, "image_outside"), error));
  EXPECT_THAT(error, ::testing::HasSubstr("image[0] buffer view " + std::to_string(view) +
                                          " does not fit its buffer"));
}

}  // namespace
}  // namespace veltrane::gltf
