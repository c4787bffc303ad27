#pragma once

#include <string>
#include <string_view>

namespace veltrane {

// Driver texts (info logs, uniform names) are bytes without a promised
// encoding; these turn them into text that is safe to print.
bool is_valid_utf8(std::string_view bytes);

// The bytes decoded as UTF-8, every invalid sequence replaced by U+FFFD.
std::string decode_utf8_lossy(std::string_view bytes);

}  // namespace veltrane
