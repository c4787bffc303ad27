/*
 * Turns the arguments after the program name into one LoadCheckCommand: --help alone, a lone
 * non-option file, or --serve with two limits and optional warm-up files; any other shape is a
 * Usage command.
 */
#include "load_check/command_line.hpp"

#include <chrono>
#include <utility>

#include <fmt/format.h>

#include "core/number_text.hpp"

namespace veltrane::tools {

namespace {

LoadCheckCommand usage_error(std::string error = {}) {
  LoadCheckCommand command;
  command.kind = LoadCheckCommand::Kind::Usage;
  command.error = std::move(error);
  return command;
}

}  // namespace

LoadCheckCommand parse_command_line(const std::vector<std::string>& arguments) {
  LoadCheckCommand command;
  if (arguments.size() == 1 && arguments[0] == "--help") {
    command.kind = LoadCheckCommand::Kind::Help;
    return command;
  }
  // An empty lone argument does not start with '-' and is taken as a file.
  if (arguments.size() == 1 && !arguments[0].starts_with('-')) {
    command.kind = LoadCheckCommand::Kind::CheckFile;
    command.file = arguments[0];
    return command;
  }
  if (arguments.size() == 1 && arguments[0] != "--serve")
    return usage_error(fmt::format("unknown option \"{}\"", arguments[0]));
  // Two arguments, a lone --serve, or a longer line not led by --serve fail by shape, with an
  // empty error.
  if (arguments.size() < 3 || arguments[0] != "--serve") return usage_error();
  const auto time_limit = parse_whole_number(arguments[1], 1, MAX_TIME_LIMIT_MS);
  if (!time_limit)
    return usage_error(fmt::format("TIME_LIMIT_MS \"{}\" is not a whole number of milliseconds from 1 to {}",
                                   arguments[1], MAX_TIME_LIMIT_MS));
  const auto address_space = parse_whole_number(arguments[2], 0, MAX_ADDRESS_SPACE_MB);
  if (!address_space)
    return usage_error(
        fmt::format("ADDRESS_SPACE_MB \"{}\" is not a whole number of MiB from 0 (no limit) to {}", arguments[2],
                    MAX_ADDRESS_SPACE_MB));
  static_assert(sizeof(std::size_t) == sizeof(std::uint64_t));
  command.kind = LoadCheckCommand::Kind::Serve;
  // MiB to bytes: 512 gives 536870912; at the maximum, 2^44 - 1 shifted by 20 still fits the 64
  // bits asserted above.
  command.limits = {std::chrono::milliseconds(*time_limit), static_cast<std::size_t>(*address_space) << 20};
  command.warm_up.assign(arguments.begin() + 3, arguments.end());
  return command;
}

}  // namespace veltrane::tools
