#pragma once
// Small text helpers for the texts that records build: byte sizes, grouped counts, and paths with the
// home folder shortened to "~". Byte sizes use decimal units: below 1000 "N bytes" ("1 byte"), then KB
// with no fraction digits, MB with one, GB and above with two, trailing zeros dropped, halves rounded up.

#include <cstdint>
#include <string>
#include <string_view>

namespace sorvik::recordtext {

std::string bytes(std::uint64_t count);

// Decimal digits with "," between groups of three.
std::string number(std::uint64_t count);

// "~" for the home folder itself, "~/rest" inside it, the path unchanged elsewhere.
std::string tildePath(std::string_view path, std::string_view home);

// The last path component; a trailing slash does not count ("/a/b/" gives "b", "/" gives "/").
std::string lastComponent(std::string_view path);

} // namespace sorvik::recordtext
