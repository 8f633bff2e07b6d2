// approval-peer: talks to the application's approval socket the way the engine does, or misbehaves on
// purpose. Prints each answer line it receives, then "ended" once the application closed the connection.

#include "shared/approvals/ApprovalSocketPath.h"
#include "shared/core/JsonDecode.h"
#include "tools/approval-peer/ApprovalPeer.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

void usage()
{
    std::cerr << "usage: approval-peer [--socket PATH] [--ask FILE] [--done JSON]... [--wait SECONDS]\n"
                 "                     [--misbehave done-first|v2|silent|oversized] [--twice]\n"
                 "Without --socket the path is computed from SORVIK_DATA_DIR / XDG_DATA_HOME / HOME.\n";
}

std::string readAll(const std::string &path)
{
    // Opened in binary mode so the bytes reach the JSON parser as they are on disk. An empty file
    // gives an empty string here, not an error.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// Exits with 2 when the command line is refused or no socket path can be found, with 1 when a peer
// could not connect or the connection was still open after the wait, and with 0 otherwise.
int main(int argc, char **argv)
{
    using namespace sorvik;
    std::optional<std::string> socket;
    peer::Script script;
    // Used when --ask is absent; messageLine() adds the missing "type" and "v".
    script.ask = R"({"command":"clean"})";
    bool twice = false;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            // Takes the argument after the current option and moves i onto it, so the loop's own
            // ++i then lands on the next option.
            const auto value = [&]() -> std::string {
                if (i + 1 >= argc)
                    throw std::runtime_error(arg + " needs a value");
                return argv[++i];
            };
            if (arg == "--socket") {
                socket = value();
            } else if (arg == "--ask") {
                script.ask = readAll(value());
            } else if (arg == "--done") {
                script.done.push_back(value());
            } else if (arg == "--wait") {
                // Fractions are kept to the millisecond: "0.5" becomes 500. Text that is not a
                // number makes std::stod throw, which ends in the catch below.
                script.wait = std::chrono::milliseconds(static_cast<long>(std::stod(value()) * 1000));
            } else if (arg == "--misbehave") {
                const auto mode = peer::misbehaviourFromName(value());
                if (!mode)
                    throw std::runtime_error("unknown misbehaviour");
                script.misbehaviour = *mode;
            } else if (arg == "--twice") {
                twice = true;
            } else {
                usage();
                return 2;
            }
        }
        // Fail early on a bad file rather than after connecting.
        peer::messageLine(script.ask, "ask");
    } catch (const std::exception &e) {
        std::cerr << "approval-peer: " << e.what() << "\n";
        return 2;
    }
    if (!socket)
        socket = ApprovalSocketPath::forCurrentProcess();
    if (!socket) {
        std::cerr << "approval-peer: no data directory or temporary folder for the socket\n";
        return 2;
    }

    // Sized before any thread starts and not resized afterwards, because each thread writes
    // through a reference to its own element.
    std::vector<peer::Result> results(twice ? 2 : 1);
    std::vector<std::thread> peers;
    for (auto &result : results)
        peers.emplace_back([&] { result = peer::run(*socket, script); });
    // The results may be read once both possible threads have finished; a joinable std::thread
    // destroyed without a join would terminate the process.
    for (auto &thread : peers)
        thread.join();

    int status = 0;
    for (const auto &result : results) {
        if (!result.connected) {
            std::cerr << "approval-peer: nothing of ours listens on " << *socket << "\n";
            status = 1;
            continue;
        }
        // Missing when the application gave no answer, and in the misbehaving modes, where run()
        // does not read one.
        if (result.answer)
            std::cout << *result.answer << "\n";
        std::cout << (result.ended ? "ended" : "still open") << "\n";
        if (!result.ended)
            status = 1;
    }
    return status;
}
