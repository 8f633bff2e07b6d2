/*
 * Turns a byte count into text by passing it to Format::bytes.
 */
#include "engine/ByteText.h"

#include "shared/Format.h"

namespace sorvik::engine {

std::string byteText(std::uint64_t bytes)
{
    return Format::bytes(bytes);
}

} // namespace sorvik::engine
