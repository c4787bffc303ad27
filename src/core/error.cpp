/*
 * Renders an Error's context chain as a multi-line report, indenting each line of a cause and
 * numbering the causes when there are several.
 */
#include "core/error.hpp"

#include <fmt/format.h>

#include <sstream>

namespace veltrane {

namespace {

void append_cause(std::string& out, const std::string& text, std::string_view first_prefix,
                  std::string_view continuation) {
  std::istringstream lines(text);
  std::string line;
  bool first = true;
  while (std::getline(lines, line)) {
    out += first ? first_prefix : continuation;
    out += line;
    out += '\n';
    first = false;
  }
  if (first) {  // an empty cause still gets its line
    out += first_prefix;
    out += '\n';
  }
}

}  // namespace

std::string Error::report() const {
  std::string out = outermost();
  const auto causes = chain_.size() - 1;
  if (causes == 0) return out;
  out += "\n\nCaused by:\n";
  for (std::size_t i = 0; i < causes; ++i) {
    // chain_ is innermost first, so counting down from causes - 1 gives the outermost cause first;
    // e.g. with three messages, index 1 prints as cause 0, then index 0 as cause 1.
    const auto& cause = chain_[causes - 1 - i];
    if (causes == 1)
      append_cause(out, cause, "    ", "    ");
    else
      append_cause(out, cause, fmt::format("{:>5}: ", i), "       ");
  }
  out.pop_back();  // no line end after the last cause
  return out;
}

}  // namespace veltrane
