// Usage: sorvik_helper_stranger hold SOCKET COUNT READY
//        sorvik_helper_stranger fork-exec SOCKET APP RESULT
//        sorvik_helper_stranger ask SOCKET RESULT
// hold: makes COUNT connections to the helper at SOCKET, writes the file READY, and keeps them silent
// until it is ended.
// fork-exec: connects, then forks; the process that connected execs APP with the argument "60" while
// the child keeps the connection, waits until its parent runs APP, asks to run "dns", writes the file
// RESULT.asked, and writes into RESULT "answered" or "closed" as the helper did.
// ask: connects, asks for the helper's version and writes into RESULT "answered" or "closed" (a helper
// that takes this program for the app answers).

#include "shared/helper/HelperWire.h"
#include "shared/ipc/UnixSocket.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace sorvik;

namespace {

bool sameFile(const std::string &a, const std::string &b)
{
    struct stat first = {}, second = {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
        first.st_ino == second.st_ino;
}

int hold(const std::string &socket, int count, const std::string &ready)
{
    std::vector<UnixSocket> held;
    for (int i = 0; i < count; ++i) {
        held.push_back(UnixSocket::connectTo(socket));
        if (!held.back().isValid())
            return 1;
    }
    std::ofstream(ready) << "connected\n";
    for (;;)
        ::pause();
}

void writeReply(const UnixSocket &connection, bool sent, const std::string &result)
{
    std::string reply;
    char byte = 0;
    while (sent && ::read(connection.fd(), &byte, 1) == 1 && byte != '\n')
        reply += byte;
    std::ofstream(result) << (reply.empty() ? "closed" : "answered " + reply) << "\n";
}

int askAsChild(const UnixSocket &connection, const std::string &app, const std::string &result)
{
    const std::string parentProgram = "/proc/" + std::to_string(::getppid()) + "/exe";
    for (int i = 0; i < 6000 && !sameFile(parentProgram, app); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool sent = connection.sendAll(HelperWire::runRequest("dns"));
    std::ofstream(result + ".asked") << "asked\n";
    writeReply(connection, sent, result);
    return 0;
}

int ask(const std::string &socket, const std::string &result)
{
    const UnixSocket connection = UnixSocket::connectTo(socket);
    writeReply(connection, connection.isValid() && connection.sendAll(HelperWire::versionRequest()), result);
    return 0;
}

int forkExec(const std::string &socket, const std::string &app, const std::string &result)
{
    const UnixSocket connection = UnixSocket::connectTo(socket);
    if (!connection.isValid())
        return 1;
    const pid_t child = ::fork();
    if (child < 0)
        return 1;
    if (child == 0)
        ::_exit(askAsChild(connection, app, result));
    ::execl(app.c_str(), app.c_str(), "60", static_cast<char *>(nullptr));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "hold")
        return hold(args[1], std::stoi(args[2]), args[3]);
    if (args.size() == 4 && args[0] == "fork-exec")
        return forkExec(args[1], args[2], args[3]);
    if (args.size() == 3 && args[0] == "ask")
        return ask(args[1], args[2]);
    std::fputs(
        "usage: sorvik_helper_stranger hold SOCKET COUNT READY | fork-exec SOCKET APP RESULT | ask SOCKET RESULT\n",
        stderr);
    return 2;
}
