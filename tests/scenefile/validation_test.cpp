// The scene file passes the Khronos glTF validator without errors or
// warnings.
#include <array>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "scene_file.hpp"
#include "support/temp_file.hpp"

namespace veltrane::testing::scenefile {
namespace {

const std::filesystem::path kValidatorDir = VELTRANE_GLTF_VALIDATOR_DIR;

// Runs a command, returning its exit status and standard output.
std::pair<int, std::string> run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {-1, out};
  std::array<char, 4096> chunk;
  while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe)) out.append(chunk.data(), n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Node runs without the sanitizer runtime that a sanitizer build preloads
// for the driver.
std::string validator_command(const std::string& argument) {
  return "env -u LD_PRELOAD node '" + (kValidatorDir / "validate.js").string() + "' '" + argument + "'";
}

nlohmann::json validate(const std::filesystem::path& file) {
  const auto [status, out] = run(validator_command(file.string()));
  EXPECT_EQ(status, 0) << out;
  return nlohmann::json::parse(out, nullptr, false);
}

class SceneFileValidation : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto [status, out] = run(validator_command("--version") + " 2>&1");
    ASSERT_EQ(status, 0) << "the glTF validator in " << kValidatorDir
                         << " does not run (the build installs it): " << out;
  }
};

TEST_F(SceneFileValidation, HasNoErrorsOrWarnings) {
  const nlohmann::json report = validate(built_scene_path());
  ASSERT_FALSE(report.is_discarded()) << "the validator printed no report";
  const auto& issues = report.at("issues");
  std::string listed;
  for (const auto& message : issues.at("messages")) {
    if (message.at("severity").get<int>() <= 1) listed += message.dump() + "\n";
  }
  EXPECT_EQ(issues.at("numErrors").get<int>(), 0) << listed;
  EXPECT_EQ(issues.at("numWarnings").get<int>(), 0) << listed;
  EXPECT_TRUE(report.at("info").at("hasTextures").get<bool>());
}

// The check itself must be able to fail: a document that breaks the
// standard is reported with errors.
TEST_F(SceneFileValidation, ReportsErrorsOfABrokenDocument) {
  const auto broken = test_temp_path("broken.gltf");
  {
    std::ofstream out(broken);
    out << R"({"asset":{"version":"2.0"},"nodes":[{"mesh":3}],"scenes":[{"nodes":[0,0]}]})";
  }
  const nlohmann::json report = validate(broken);
  ASSERT_FALSE(report.is_discarded());
  EXPECT_GT(report.at("issues").at("numErrors").get<int>(), 0);
}

}  // namespace
}  // namespace veltrane::testing::scenefile
