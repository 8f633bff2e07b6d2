#pragma once
// Byte counts in the engine's texts, worded as the app words them (Format::bytes): decimal units,
// "N bytes" below 1000, KB without a fraction, MB with one digit, GB and above with two.

#include <cstdint>
#include <string>

namespace sorvik::engine {

std::string byteText(std::uint64_t bytes);

} // namespace sorvik::engine
