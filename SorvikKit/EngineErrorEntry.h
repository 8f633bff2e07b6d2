#pragma once
// One error the engine reports on a final line.

#include <string>

namespace sorvik {

struct EngineErrorEntry
{
    std::string code;
    std::string message;
};

} // namespace sorvik
