#pragma once
// Byte sizes as the record texts show them: decimal units, "N bytes" below 1000, KB without fraction
// digits, MB with one, GB and above with two, trailing zeros dropped, halves rounded up.

#include <cstdint>
#include <string>

namespace sorvik {

std::string byteText(std::uint64_t bytes);

} // namespace sorvik
