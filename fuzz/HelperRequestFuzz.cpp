// The privileged helper's request line as the helper reads it, and its reply line as the app reads it.
#include "shared/helper/HelperWire.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view line(reinterpret_cast<const char *>(data), size);
    (void)sorvik::HelperWire::parseRequest(line);
    (void)sorvik::HelperWire::parseReply(line);
    return 0;
}
