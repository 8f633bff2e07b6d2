#pragma once
// Unmounting and ejecting a mounted volume, behind a small interface so its callers can be tested
// without a system bus.

#include <string>

namespace sorvik::platform {

struct EjectResult
{
    enum class Outcome {
        ejected,
        busy, // something still uses the volume
        failed,
    };
    Outcome outcome = Outcome::failed;
    std::string detail; // what the system said, for the log
};

class VolumeEjector
{
public:
    virtual ~VolumeEjector() = default;

    // Unmounts the file system mounted at mountPoint and, once nothing of its drive stays mounted,
    // powers the drive off or ejects its medium. Blocks until the system answers: call it off the
    // main thread.
    virtual EjectResult eject(const std::string &mountPoint) = 0;
};

} // namespace sorvik::platform
