// The request line `serve` reads from the app.
#include "engine/core/RequestLine.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto line = sorvik::engine::RequestLine::parse({ reinterpret_cast<const char *>(data), size });
    // The id is echoed in the answer: it must print.
    if (line.id)
        (void)line.id->dump(-1, ' ', false, sorvik::engine::Json::error_handler_t::replace);
    if (line.cancel)
        (void)line.cancel->dump(-1, ' ', false, sorvik::engine::Json::error_handler_t::replace);
    return 0;
}
