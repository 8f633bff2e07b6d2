/*
 * Hands byte counts to the shared formatter and keeps no rounding rules here.
 */
#include "engine/core/ByteText.h"

#include "shared/text/Format.h"

namespace sorvik::engine {

std::string byteText(std::uint64_t bytes)
{
    return Format::bytes(bytes);
}

} // namespace sorvik::engine
