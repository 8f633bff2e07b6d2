#include "tests/support/HelperSandbox.h"

#include <filesystem>
#include <sstream>
#include <sys/socket.h>

namespace sorvik::test {

namespace {

// The order matters: the call is logged before the wait, so a held call already shows in
// pkcheckCalls, and the answer is read after it, so a status written during the hold still counts.
constexpr const char *kPkcheck = "echo \"$*\" >> @DIR@/calls\n"
                                 "echo $$ > @DIR@/pid\n"
                                 "while [ -e @DIR@/hold ]; do sleep 0.05; done\n"
                                 "exit \"$(cat @DIR@/answer 2>/dev/null || echo 0)\"";

} // namespace

std::string thisProgram()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

HelperSandbox::HelperSandbox(std::string program, std::string engineBody)
    : pkcheck(kPkcheck, "pkcheck")
    , engine(std::move(engineBody), "sorvik")
    , m_program(std::move(program))
{ }

std::vector<std::string> HelperSandbox::baseOptions() const
{
    return { "--app-exe", thisProgram(), "--pkcheck",       pkcheck.path,
             "--engine",  engine.path,   "--engine-sha256", engine.sha256 };
}

std::unique_ptr<HelperDaemon> HelperSandbox::start(std::vector<std::string> options) const
{
    auto all = baseOptions();
    all.insert(all.end(), options.begin(), options.end());
    return std::make_unique<HelperDaemon>(m_program, folder.path(), std::move(all));
}

UnixSocket HelperSandbox::listenForActivation() const
{
    // Must come from the same folder that startActivated gives the daemon, so that clients find
    // this socket where they look for the daemon's.
    const std::string path = HelperDaemon::socketPath(folder.path());
    const auto address = UnixSocket::address(path);
    UnixSocket socket = UnixSocket::stream();
    if (!address || !socket.isValid() ||
        ::bind(socket.fd(), reinterpret_cast<const sockaddr *>(&*address), sizeof *address) != 0 ||
        ::listen(socket.fd(), SOMAXCONN) != 0)
        return {};
    return socket;
}

std::unique_ptr<HelperDaemon> HelperSandbox::startActivated(const UnixSocket &listening,
                                                            std::vector<std::string> options) const
{
    auto all = baseOptions();
    all.insert(all.end(), options.begin(), options.end());
    return std::make_unique<HelperDaemon>(m_program, folder.path(), std::move(all), listening.fd());
}

void HelperSandbox::answer(int pkcheckStatus) const
{
    pkcheck.dir.write("answer", std::to_string(pkcheckStatus) + "\n");
}

void HelperSandbox::hold(const FakeScript &script)
{
    script.dir.write("hold", "");
}

void HelperSandbox::release(const FakeScript &script)
{
    std::error_code error;
    // A missing hold file is no error, and the error_code overload keeps other failures from
    // throwing.
    std::filesystem::remove(script.dir / "hold", error);
}

std::vector<std::string> HelperSandbox::pkcheckCalls() const
{
    std::istringstream text(readFile(pkcheck.dir / "calls"));
    std::vector<std::string> calls;
    for (std::string line; std::getline(text, line);)
        calls.push_back(line);
    return calls;
}

} // namespace sorvik::test
