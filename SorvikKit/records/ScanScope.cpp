#include "SorvikKit/records/ScanScope.h"

namespace sorvik {

std::vector<std::string> ScanScope::arguments() const
{
    if (kind == Kind::drive)
        return { "--scope", "drive" };
    return { "--path", folder };
}

} // namespace sorvik
