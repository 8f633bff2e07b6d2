#include "tools/approval-peer/ApprovalPeer.h"

#include "shared/approvals/ApprovalClient.h"
#include "shared/core/JsonDecode.h"

#include <stdexcept>

namespace sorvik::peer {

std::optional<Misbehaviour> misbehaviourFromName(std::string_view name)
{
    if (name == "none")
        return Misbehaviour::none;
    if (name == "done-first")
        return Misbehaviour::doneFirst;
    if (name == "v2")
        return Misbehaviour::version2;
    if (name == "silent")
        return Misbehaviour::silent;
    if (name == "oversized")
        return Misbehaviour::oversized;
    return std::nullopt;
}

std::string messageLine(std::string_view object, std::string_view type, int version)
{
    json::Json value = json::parse(object);
    if (!value.is_object())
        throw std::invalid_argument("a message must be a JSON object");
    if (!value.contains("type"))
        value["type"] = type;
    if (!value.contains("v") || version != 1)
        value["v"] = version;
    return value.dump() + '\n';
}

namespace {

// What the peer sends before it waits; false when sending failed.
bool sendOpening(ApprovalClient &client, const Script &script)
{
    switch (script.misbehaviour) {
    case Misbehaviour::none:
        return client.send(messageLine(script.ask, "ask"));
    case Misbehaviour::doneFirst:
        return client.send(messageLine(script.done.empty() ? "{}" : script.done.front(), "done"));
    case Misbehaviour::version2:
        return client.send(messageLine(script.ask, "ask", 2));
    case Misbehaviour::silent:
        return true;
    case Misbehaviour::oversized: {
        // The application may hang up part-way; that is the point.
        client.send(std::string(script.oversizedBytes, 'x'));
        return true;
    }
    }
    return false;
}

} // namespace

Result run(const std::string &socketPath, const Script &script)
{
    Result result;
    auto client = ApprovalClient::connect(socketPath);
    if (!client)
        return result;
    result.connected = true;
    const auto deadline = [&] {
        return std::chrono::steady_clock::now() + script.wait;
    };
    if (!sendOpening(*client, script))
        return result;

    if (script.misbehaviour == Misbehaviour::none) {
        result.answer = client->readLine(deadline());
        if (!result.answer) {
            // Either the application hung up or it never answered in time.
            result.ended = client->waitForEnd(std::chrono::steady_clock::now());
            return result;
        }
        for (const auto &done : script.done)
            client->send(messageLine(done, "done"));
        // The engine is finished talking; the application closes its side when its panel goes away.
        client->finish();
    }
    result.ended = client->waitForEnd(deadline());
    return result;
}

} // namespace sorvik::peer
