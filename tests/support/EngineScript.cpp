/*
 * Writes a shell script into its folder, makes it executable and fills in the command that runs
 * it.
 */
#include "tests/support/EngineScript.h"

#include "shared/process/FileDigest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvik::test {

EngineScript::EngineScript(std::string body)
{
    for (auto at = body.find("@DIR@"); at != std::string::npos; at = body.find("@DIR@"))
        body.replace(at, 5, dir.path().string());
    const auto path = dir.write("engine", "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
    // Hashed only after the folder's path is filled in, since the digest must match the bytes on
    // disk.
    const int fd = ::open(path.c_str(), O_RDONLY);
    command.executable = path.string();
    command.rules.sha256 = FileDigest::sha256(fd).value_or("");
    ::close(fd);
}

} // namespace sorvik::test
