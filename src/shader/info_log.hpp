#pragma once

#include <cstdint>
#include <string>

namespace veltrane {

// The info log of a shader or program object as printable text: the driver's
// bytes up to the terminating zero, invalid UTF-8 replaced by U+FFFD.
std::string shader_info_log(std::uint32_t shader);
std::string program_info_log(std::uint32_t program);

}  // namespace veltrane
