#pragma once
// Names that the system writes with unsafe bytes escaped as \xHH: labels under /dev/disk/by-label and
// systemd unit names (where "-" inside a name is \x2d).

#include <string>
#include <string_view>

namespace sorvik {

// The text with every \xHH (two hexadecimal digits) replaced by that byte; anything else is kept.
std::string unescapeHexBytes(std::string_view text);

} // namespace sorvik
