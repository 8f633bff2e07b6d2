/*
 * Sends one request and folds both ways it can fail, a channel error or a status other than ok,
 * into a QueryFailure, so done receives either that or the envelope.
 */
#include "SorvikKit/channel/EngineQuery.h"

namespace sorvik {

std::string EngineQuery::failureMessage(const Envelope &envelope, const std::string &fallback)
{
    // Only the first error counts, and its message is used even when empty.
    return envelope.errors.empty() ? fallback : envelope.errors.front().message;
}

RequestHandle EngineQuery::ask(EngineClient &client, Executor &replyOn, std::vector<std::string> args,
                               std::optional<Duration> timeout, std::string fallback, Done<Envelope> done)
{
    return client.request(std::move(args), timeout, {}, replyOn,
                          [fallback = std::move(fallback), done = std::move(done)](EngineResult<Envelope> answer) {
                              if (!answer)
                                  return done(QueryFailure::of(answer.error()));
                              // Partial and Complete answers count as failures here too.
                              if (answer.value().status != EnvelopeStatus::Ok)
                                  return done(QueryFailure { failureMessage(answer.value(), fallback) });
                              done(std::move(answer.value()));
                          });
}

} // namespace sorvik
