#pragma once
// The cumulative bytes the startup disk has read and written since boot: the disk under "/", found
// through the mount table and the kernel's block-device tree (a partition leads to its disk,
// device-mapper and md devices to the disks of their members).

#include "shared/activity/CounterSample.h"
#include "system/SystemRoots.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct DiskCounters
{
    // The kernel's name of the block device "/" is mounted from ("nvme0n1p2", "dm-1"); none when "/"
    // is not on a block device (an overlay in a container, a network root).
    static std::optional<std::string> rootDeviceName(const SystemRoots &roots = {});

    // The whole disks a block device lives on, sorted and without repeats.
    static std::vector<std::string> wholeDisks(const std::string &device, const SystemRoots &roots = {});

    // The startup disk's counters stamped with at, without used bytes. With several disks under "/"
    // (a mirror, a volume group over two disks) their counters are added up, as the drives see them.
    static std::optional<CounterSample> read(std::chrono::system_clock::time_point at, const SystemRoots &roots = {});

    // The sectors every block device of the system has read and written, added up: a figure that
    // stays the same exactly while no disk moves. None when the kernel's table cannot be read.
    static std::optional<std::uint64_t> allSectors(const SystemRoots &roots = {});
};

} // namespace sorvik
