#pragma once
// Reads the health of the NVMe drive that holds "/": its controller's log page, identify data and
// the disk's size. None for a drive that is not NVMe (SATA, USB, a virtual disk) and whenever the
// controller cannot be asked, which needs administrator rights: the card then says it is not
// available rather than showing made-up values.

#include "system/DriveHealth.h"
#include "system/NvmeAdmin.h"
#include "system/SystemRoots.h"

#include <optional>
#include <string>

namespace sorvik {

struct DriveHealthReader
{
    static std::optional<DriveHealth> read(const SystemRoots &roots = {}, const NvmeAdmin &admin = {});

    // The NVMe controller ("nvme0") behind a whole disk ("nvme0n1"); none for other disks.
    static std::optional<std::string> controllerOf(const std::string &disk, const SystemRoots &roots = {});
};

} // namespace sorvik
