#pragma once
// Text read from the kernel (process names, paths, arguments) is bytes; the documents it ends up in
// are JSON, which must be valid UTF-8. Invalid sequences become U+FFFD.

#include <string>
#include <string_view>

namespace sorvik {

struct Utf8Text
{
    static std::string repaired(std::string_view bytes);
};

} // namespace sorvik
