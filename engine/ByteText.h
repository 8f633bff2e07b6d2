#pragma once
// Byte counts for terminal output: decimal units, "N bytes" below 1000, KB without a fraction, MB with
// one digit, GB and above with two, trailing zeros dropped, halves rounded up.

#include <cstdint>
#include <string>

namespace sorvik::engine {

std::string byteText(std::uint64_t bytes);

} // namespace sorvik::engine
