#pragma once
// The log the program's own messages go to, one for every file of it.

#include "shared/core/Log.h"

namespace sorvik {

inline const Log &appLog()
{
    static const Log instance("com.qetra.DiskSorvik", "app");
    return instance;
}

} // namespace sorvik
