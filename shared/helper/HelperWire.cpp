/*
 * Builds and reads the one-line JSON records of the helper's socket. Every written line goes
 * through line() and every incoming one through record(), which checks the version before any
 * other field is looked at. Malformed input yields an empty result, not an exception.
 */
#include "shared/helper/HelperWire.h"

#include <nlohmann/json.hpp>

namespace sorvik {
namespace {

using Json = nlohmann::json;

// Without indentation the dump holds no raw line feed, as JSON escapes those inside strings, so
// the one added here is the only one and marks the record's end.
std::string line(const Json &record)
{
    // Engine output cut at the size limit can end inside a character; replace it rather than fail.
    return record.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::optional<Json> record(std::string_view text)
{
    // With exceptions off, a syntax error gives a discarded value, which is not an object and so
    // fails the next test.
    Json value = Json::parse(text, nullptr, false);
    if (!value.is_object())
        return std::nullopt;
    const auto v = value.find("v");
    // The type is tested before the value is read, so a "v" of "1" or 1.0 is refused.
    if (v == value.end() || !v->is_number_integer() || v->get<long long>() != HelperWire::kVersion)
        return std::nullopt;
    return value;
}

// A missing key and a value of another type both come back as none.
std::optional<std::string> text(const Json &value, const char *key)
{
    const auto it = value.find(key);
    if (it == value.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

} // namespace

std::string HelperWire::versionRequest()
{
    return line({ { "v", kVersion }, { "call", "version" } });
}

std::string HelperWire::runRequest(std::string_view task)
{
    return line({ { "v", kVersion }, { "call", "run" }, { "task", task } });
}

std::string HelperWire::versionReply(std::string_view text)
{
    return line({ { "v", kVersion }, { "version", text } });
}

std::string HelperWire::outcomeReply(const HelperRequests::Outcome &outcome)
{
    if (const auto *output = std::get_if<std::string>(&outcome))
        return line({ { "v", kVersion }, { "output", *output } });
    if (const auto *error = std::get_if<HelperError>(&outcome))
        return line({ { "v", kVersion }, { "error", helpererror::rawValue(*error) } });
    // Dismissed is the one alternative left at this point; a new one added to Outcome would be
    // reported as cancelled unless handled above.
    return line({ { "v", kVersion }, { "cancelled", true } });
}

std::optional<HelperWire::Request> HelperWire::parseRequest(std::string_view line)
{
    const auto value = record(line);
    if (!value)
        return std::nullopt;
    const auto call = text(*value, "call");
    // A missing call is an empty optional, equal to neither name, and so ends in the refusal
    // below.
    if (call == "version")
        return Request { Request::Call::version, {} };
    if (call != "run")
        return std::nullopt;
    auto task = text(*value, "task");
    if (!task)
        return std::nullopt;
    return Request { Request::Call::run, std::move(*task) };
}

std::optional<HelperWire::Reply> HelperWire::parseReply(std::string_view line)
{
    const auto value = record(line);
    if (!value)
        return std::nullopt;
    // Unlike a request, a reply with none of the known fields still parses, with everything unset;
    // the caller has to handle that case.
    Reply reply { text(*value, "version"), text(*value, "output"), text(*value, "error"), false };
    const auto cancelled = value->find("cancelled");
    reply.cancelled = cancelled != value->end() && cancelled->is_boolean() && cancelled->get<bool>();
    return reply;
}

} // namespace sorvik
