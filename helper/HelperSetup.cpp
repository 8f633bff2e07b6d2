/*
 * Fills in the helper's settings, either from the place where its program is installed or from
 * command line options. applyTestOptions() changes only the fields whose options are given, so it
 * can be applied on top of defaults or of what installed() returned.
 */
#include "helper/HelperSetup.h"

#include "shared/helper/PrivilegedHelper.h"
#include "shared/process/BuiltEngine.h"
#include "shared/text/WholeNumber.h"

namespace sorvik {
namespace {

// Converts to whole milliseconds, dropping the rest: 1.5 becomes 1500. The negated comparison
// refuses zero, negative values and also NaN, for which a plain "<= 0" would be false.
std::optional<std::chrono::milliseconds> seconds(const std::string &text)
{
    const auto value = wholeNumber<double>(text);
    if (!value || !(*value > 0))
        return std::nullopt;
    return std::chrono::milliseconds(static_cast<long long>(*value * 1000));
}

} // namespace

HelperSetup HelperSetup::installed(const std::filesystem::path &helperProgram)
{
    // Three steps up from the program: /usr/libexec/disk-sorvik/disk-sorvik-helper gives /usr.
    const auto prefix = helperProgram.parent_path().parent_path().parent_path();
    HelperSetup setup;
    setup.appProgram = PrivilegedHelper::appProgram(prefix).string();
    setup.engine = PrivilegedHelper::installedEngine(prefix).string();
    setup.engineRules = { std::string(BuiltEngine::sha256()), true };
    setup.runLimit = std::chrono::milliseconds(static_cast<long long>(PrivilegedHelper::runLimit * 1000));
    setup.idleExit = std::chrono::milliseconds(static_cast<long long>(PrivilegedHelper::idleExit * 1000));
    return setup;
}

std::optional<std::string> HelperSetup::applyTestOptions(const std::vector<std::string> &arguments)
{
    std::optional<std::string> engineSha256;
    bool engineGiven = false;
    // Arguments are taken in pairs, so an odd count is noticed at the last option. Options before
    // a refused one have already been stored, so the setup is not to be used after an error. A
    // repeated option keeps its last value.
    for (std::size_t i = 0; i < arguments.size(); i += 2) {
        const std::string &option = arguments[i];
        if (i + 1 >= arguments.size())
            return option + " needs a value";
        const std::string &value = arguments[i + 1];
        if (option == "--socket") {
            socketPath = value;
        } else if (option == "--app-exe") {
            appProgram = value;
        } else if (option == "--pkcheck") {
            pkcheck = value;
        } else if (option == "--engine") {
            engine = value;
            engineGiven = true;
        } else if (option == "--engine-sha256") {
            engineSha256 = value;
        } else if (option == "--run-limit" || option == "--idle-exit") {
            const auto limit = seconds(value);
            if (!limit)
                return option + " needs a number of seconds";
            (option == "--run-limit" ? runLimit : idleExit) = *limit;
        } else {
            return "unknown option " + option;
        }
    }
    // An engine path without its checksum, or a checksum without its path, would pair one engine
    // with the rules of another.
    if (engineGiven != engineSha256.has_value())
        return "--engine and --engine-sha256 go together";
    // The rules are replaced only when an engine was given; otherwise those already set, with
    // their demand for root as owner, stay.
    if (engineGiven)
        engineRules = { *engineSha256, false };
    return std::nullopt;
}

} // namespace sorvik
