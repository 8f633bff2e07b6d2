#include "engine/core/OneShot.h"

#include "engine/core/CommandTable.h"
#include "engine/core/TerminalText.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sys/ioctl.h>
#include <unistd.h>

namespace sorvik::engine {

namespace {

void printLine(const Json &line)
{
    const std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The final line goes out as it is written: a long answer is never held whole.
bool printFinalLine(const Answer &answer, const std::string &command)
{
    JsonWriter writer([](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); });
    bool whole = true;
    try {
        writeFinalLine(writer, finalLineKeys(answer, command), answer);
        writer.flush();
    } catch (const std::exception &e) {
        // What was written cannot be taken back; the line ends unfinished and says why on stderr.
        writer.flush();
        std::cerr << "error: the answer could not be written whole: " << e.what() << '\n';
        whole = false;
    }
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return whole;
}

void printHuman(const Answer &answer, const std::string &command)
{
    if (!answer.humanText.empty())
        std::cout << answer.humanText << '\n';
    else if (answer.status == "ok" || answer.status == "complete")
        std::cout << command << ": done\n";
    // Messages carry names: their control characters are shown, never obeyed.
    for (const auto &w : answer.warnings)
        std::cerr << "warning: " << TerminalText::escaped(w) << '\n';
    // An error the text above already says is not said again.
    for (const auto &e : answer.errors) {
        if (e.message != answer.humanText)
            std::cerr << "error: " << TerminalText::escaped(e.message) << '\n';
    }
}

// Lines are cut to the terminal's width; written to a file or a pipe they stay whole, unless COLUMNS says.
std::size_t terminalWidth(const CommandContext &ctx)
{
    winsize size {};
    if (::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    if (const auto columns = ctx.env("COLUMNS")) {
        if (const auto n = CommandContext::parseCount(*columns); n && *n > 0 && *n < 10000)
            return static_cast<std::size_t>(*n);
    }
    return 0;
}

// Asks on the controlling terminal, so the question shows even when standard output is piped.
std::optional<bool> askOnTerminal(const std::string &question)
{
    FILE *tty = std::fopen("/dev/tty", "r+");
    if (!tty)
        return std::nullopt;
    std::fputs(question.c_str(), tty);
    std::fflush(tty);
    char line[64] = {};
    const bool read = std::fgets(line, sizeof line, tty) != nullptr;
    std::fclose(tty);
    if (!read)
        return std::nullopt;
    return line[0] == 'y' || line[0] == 'Y';
}

} // namespace

int runOneShot(const std::vector<std::string> &args)
{
    const std::string command = args.empty() ? std::string() : args.front();
    const bool json = std::find(args.begin(), args.end(), "--json") != args.end();
    const bool progress = std::find(args.begin(), args.end(), "--progress") != args.end();

    CommandContext ctx = CommandContext::fromProcess({ args.begin() + (args.empty() ? 0 : 1), args.end() });
    ctx.interactive = !json && ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
    ctx.humanOutput = !json;
    ctx.terminalWidth = json ? 0 : terminalWidth(ctx);
    if (::isatty(STDIN_FILENO))
        ctx.confirm = askOnTerminal;
    if (json && progress)
        ctx.progressSink = [](const Json &line) {
            printLine(line);
        };

    const Answer answer = runCommand(ctx, command);
    if (json && !printFinalLine(answer, command))
        return answer.exitCode == 0 ? 1 : answer.exitCode;
    if (!json)
        printHuman(answer, command);
    return answer.exitCode;
}

} // namespace sorvik::engine
