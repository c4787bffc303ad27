#include "core/show_timeline.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace veltrane {
namespace {

// The scripts that play the whole show (the demo's headless run, the show
// and soak benchmarks) take its length from the program's constant, through
// the one helper they source: a constant it cannot read stops them. The
// shell runs without the sanitizer runtime that a sanitizer build preloads.
TEST(ShowTimeline, ScriptsReadTheShowLengthFromTheProgram) {
  const std::string command =
      std::string("env -u LD_PRELOAD bash -c 'source \"$0/scripts/show-length.sh\" && printf %s \"$SHOW_LENGTH_S\"' '") +
      VELTRANE_SOURCE_DIR + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  std::array<char, 256> chunk;
  while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe)) out.append(chunk.data(), n);
  EXPECT_EQ(pclose(pipe), 0) << out;
  EXPECT_EQ(out, std::to_string(static_cast<int>(SHOW_END_TIME)));
}

}  // namespace
}  // namespace veltrane
