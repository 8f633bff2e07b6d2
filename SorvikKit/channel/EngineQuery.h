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

    // Decodes {"results": T} on the client's executor; done runs on replyOn.
    template<typename T> static void results(EngineClient &client, Executor &replyOn, Envelope envelope, Done<T> done)
    {
        client.results<T>(std::move(envelope), replyOn, [done = std::move(done)](EngineResult<T> decoded) {
            if (decoded)
                done(std::move(decoded.value()));
            else
                done(QueryFailure::of(decoded.error()));
        });
    }

    // ask, then results.
    template<typename T>
    static RequestHandle fetch(EngineClient &client, Executor &replyOn, std::vector<std::string> args,
                               std::optional<Duration> timeout, std::string fallback, Done<T> done)
    {
        return ask(client, replyOn, std::move(args), timeout, std::move(fallback),
                   [&client, &replyOn, done = std::move(done)](QueryResult<Envelope> answer) mutable {
                       if (auto *failure = std::get_if<QueryFailure>(&answer))
                           return done(std::move(*failure));
                       results<T>(client, replyOn, std::move(std::get<Envelope>(answer)), std::move(done));
                   });
    }
};

} // namespace sorvik
