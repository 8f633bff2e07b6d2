/*
 * Writes the script, makes it executable and records its digest.
 */
#include "tests/support/FakeScript.h"

#include "shared/process/FileDigest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvik::test {

FakeScript::FakeScript(std::string body, std::string_view name)
{
    // Must come before the write and the hash, so that both see the real folder path.
    for (auto at = body.find("@DIR@"); at != std::string::npos; at = body.find("@DIR@"))
        body.replace(at, 5, dir.path().string());
    path = dir.write(name, "#!/bin/sh\n" + body + "\n").string();
    ::chmod(path.c_str(), 0755);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    sha256 = FileDigest::sha256(fd).value_or("");
    ::close(fd);
}

} // namespace sorvik::test
