/*
 * Takes screenshots at set show times read from two environment settings. The comma list is parsed
 * into sorted seconds, and after each draw the show time is compared with the next moment not yet
 * taken. When it is reached, the back buffer is read once, flipped to top-row-first order and
 * written as a PNG for each moment passed, with a name-and-time line appended to shots.txt. taken_
 * counts the moments handled, so each moment is used at most once.
 */
#include "main/frame_shots.hpp"

#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "core/log.hpp"
#include "core/number_text.hpp"
#include "gl/gl.hpp"

namespace veltrane {

namespace {

const auto& log() {
  static const auto logger = logging::get("veltrane::main::frame_shots");
  return logger;
}

// The default frame buffer's back buffer as RGB rows, top row first.
std::vector<unsigned char> read_back_buffer(std::uint32_t width, std::uint32_t height) {
  // The read binding and pack alignment are saved here and restored below, so the read-back leaves
  // the GL state as it found it.
  GLint read_frame_buffer = 0, pack_alignment = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_frame_buffer);
  glGetIntegerv(GL_PACK_ALIGNMENT, &pack_alignment);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  // RGB rows of width x 3 bytes need not be multiples of 4. Width 1366 gives 4098 bytes, which the
  // default alignment of 4 would pad, so the alignment is set to 1.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  const std::size_t row = std::size_t{width} * 3;
  std::vector<unsigned char> bottom_up(row * height);
  glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGB, GL_UNSIGNED_BYTE,
               bottom_up.data());
  glPixelStorei(GL_PACK_ALIGNMENT, pack_alignment);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_frame_buffer));
  std::vector<unsigned char> top_down(bottom_up.size());
  // GL returns the bottom row first. For height 1080, y = 0 takes source row 1079, which PNG
  // expects as the top row.
  for (std::uint32_t y = 0; y < height; ++y)
    std::copy_n(bottom_up.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row), row,
                top_down.begin() + static_cast<std::ptrdiff_t>(y * row));
  return top_down;
}

}  // namespace

std::vector<double> parse_moments(std::string_view text) {
  std::vector<double> moments;
  for (std::size_t start = 0;;) {
    // find gives npos when no comma is left, and min clamps that to the text size. For "2,14" the
    // first item is "2"; then start is 2 and the item is "14", which ends the loop.
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const auto seconds = parse_unsigned_decimal(text.substr(start, comma - start));
    // A single bad item, including the empty item that empty text gives, discards the whole list.
    if (!seconds) return {};
    moments.push_back(*seconds);
    if (comma == text.size()) break;
    start = comma + 1;
  }
  // Sorted so that after_draw can walk the moments with one rising index.
  std::sort(moments.begin(), moments.end());
  return moments;
}

FrameShots FrameShots::from_environment() {
  return from_settings(std::getenv("VELTRANE_SHOTS"), std::getenv("VELTRANE_SHOTS_DIR"));
}

FrameShots FrameShots::from_settings(const char* moments, const char* folder) {
  // Either setting unset means no shots, with no warning.
  if (moments == nullptr || folder == nullptr) return FrameShots({}, {});
  if (*folder == '\0') {
    VLOG_WARN(log(), "No frame shots: VELTRANE_SHOTS_DIR is empty; it names the folder to save them in");
    return FrameShots({}, {});
  }
  auto parsed = parse_moments(moments);
  // The warning is logged, but FrameShots is still built, with no moments, so nothing is ever
  // taken.
  if (parsed.empty())
    VLOG_WARN(log(), "No frame shots: VELTRANE_SHOTS \"{}\" is not a list of seconds from 0 on, such as \"2,14,50\"",
              moments);
  return FrameShots(folder, std::move(parsed));
}

FrameShots::FrameShots(std::filesystem::path folder, std::vector<double> moments)
    : folder_(std::move(folder)), moments_(std::move(moments)) {}

void FrameShots::after_draw(Duration elapsed, std::uint32_t width, std::uint32_t height) {
  // A zero-size frame, such as a minimised window, is skipped; its moment stays pending for a
  // later frame.
  if (taken_ == moments_.size() || width == 0 || height == 0) return;
  const double show_time = static_cast<double>(elapsed.secs) + elapsed.nanos / 1e9;
  if (show_time < moments_[taken_]) return;
  // Read once, however many moments this frame covers.
  const auto pixels = read_back_buffer(width, height);
  // One frame may stand for several moments a slow frame passed.
  for (; taken_ < moments_.size() && moments_[taken_] <= show_time; ++taken_) {
    const std::string name = fmt::format("shot_{}.png", taken_);
    const auto path = folder_ / name;
    if (stbi_write_png(path.c_str(), static_cast<int>(width), static_cast<int>(height), 3, pixels.data(),
                       static_cast<int>(width * 3)) == 0) {
      VLOG_WARN(log(), "Could not write the frame shot {}", path.string());
      // A failed write still counts its moment as taken, and no line is appended for it.
      continue;
    }
    const auto index = folder_ / "shots.txt";
    // Opened in append mode, so lines already in shots.txt stay.
    std::ofstream out(index, std::ios::app);
    out << fmt::format("{} {:.9f}\n", name, show_time);
    out.close();
    // The stream is checked after close, so failures when the data is flushed are caught too.
    if (!out) VLOG_WARN(log(), "Could not write the frame shot {} to {}", name, index.string());
  }
}

}  // namespace veltrane
