#pragma once
// One short question a store asks the engine: the answer when its status is ok, else a QueryFailure with
// the engine's first error message, or the caller's sentence when the answer carries none.

#include "SorvikKit/channel/EngineClient.h"
#include "SorvikKit/channel/QueryFailure.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct EngineQuery
{
    using Duration = EngineClient::Duration;
    template<typename T> using Done = std::function<void(QueryResult<T>)>;

    // The first error's message of a failed answer, else the fallback.
    static std::string failureMessage(const Envelope &envelope, const std::string &fallback);

    // done runs on replyOn with the envelope of an ok answer.
    static RequestHandle ask(EngineClient &client, Executor &replyOn, std::vector<std::string> args,
                             std::optional<Duration> timeout, std::string fallback, Done<Envelope> done);

    // done runs on replyOn with the payload {"results": T} of an ok answer, decoded on the client's side.
    template<typename T>
    static RequestHandle fetch(EngineClient &client, Executor &replyOn, std::vector<std::string> args,
                               std::optional<Duration> timeout, std::string fallback, Done<T> done)
    {
        return client.request<T>(std::move(args), timeout, {}, replyOn,
                                 [fallback = std::move(fallback), done = std::move(done)](
                                     EngineResult<Answer<T>> answer) { done(payloadOf(std::move(answer), fallback)); });
    }

    // The payload of an ok answer, else its failure.
    template<typename T> static QueryResult<T> payloadOf(EngineResult<Answer<T>> answer, const std::string &fallback)
    {
        if (!answer)
            return QueryFailure::of(answer.error());
        if (answer.value().envelope.status != EnvelopeStatus::Ok)
            return QueryFailure { failureMessage(answer.value().envelope, fallback) };
        if (!answer.value().payload)
            return QueryFailure::of(answer.value().payload.error());
        return std::move(answer.value().payload.value());
    }
};

} // namespace sorvik
