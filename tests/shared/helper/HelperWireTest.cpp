/*
 * Sends requests and replies through HelperWire's builders and parsers and expects an equal value
 * back. A builder writes one newline-ended record, withoutFeed strips the ending, and the parser
 * gets the bare line. Text that is not a valid record gives std::nullopt.
 */
#include "shared/helper/HelperWire.h"

#include <gtest/gtest.h>

using namespace sorvik;
using Reply = HelperWire::Reply;
using Request = HelperWire::Request;

namespace {

std::string withoutFeed(std::string line)
{
    EXPECT_EQ(line.back(), '\n');
    line.pop_back();
    EXPECT_EQ(line.find('\n'), std::string::npos); // one record, one line
    return line;
}

TEST(HelperWireTest, RequestsRoundTripAndStrangersAreRefused)
{
    EXPECT_EQ(HelperWire::parseRequest(withoutFeed(HelperWire::versionRequest())),
              (Request { Request::Call::version }));
    // The newline inside the task has to travel escaped, or withoutFeed would find a second line.
    EXPECT_EQ(HelperWire::parseRequest(withoutFeed(HelperWire::runRequest("dns\nx"))),
              (Request { Request::Call::run, "dns\nx" }));

    // The version must be the number 1, the call a known one, and a run needs a task that is text.
    // The last entry is JSON cut short.
    for (const char *line : { "", "[]", "{\"call\":\"version\"}", "{\"v\":2,\"call\":\"version\"}",
                              "{\"v\":\"1\",\"call\":\"version\"}", "{\"v\":1,\"call\":\"stop\"}",
                              "{\"v\":1,\"call\":\"run\"}", "{\"v\":1,\"call\":\"run\",\"task\":7}", "{\"v\":1" }) {
        SCOPED_TRACE(line);
        EXPECT_EQ(HelperWire::parseRequest(line), std::nullopt);
    }
}

TEST(HelperWireTest, RepliesRoundTrip)
{
    // Each reply fills just one of the four members, so an answer decoded into the wrong one
    // compares unequal.
    const std::pair<std::string, Reply> cases[] = {
        { HelperWire::versionReply("0.1.0 (1)"), { "0.1.0 (1)", {}, {}, false } },
        { HelperWire::outcomeReply(std::string("{\"status\":\"ok\"}\n")), { {}, "{\"status\":\"ok\"}\n", {}, false } },
        { HelperWire::outcomeReply(HelperError::engineInvalid), { {}, {}, "engine_invalid", false } },
        { HelperWire::outcomeReply(HelperRequests::Dismissed {}), { {}, {}, {}, true } },
    };
    for (const auto &[line, reply] : cases)
        EXPECT_EQ(HelperWire::parseReply(withoutFeed(line)), reply) << line;
    EXPECT_EQ(HelperWire::parseReply("{\"v\":2,\"output\":\"x\"}"), std::nullopt);
}

TEST(HelperWireTest, OutputCutInsideACharacterStillTravels)
{
    // The engine's output is capped by bytes, so it may end halfway through a character.
    const std::string cut = "{\"name\":\"\xC3";
    const auto reply = HelperWire::parseReply(withoutFeed(HelperWire::outcomeReply(cut)));
    ASSERT_TRUE(reply && reply->output);
    // The first nine bytes are all that comes before the lone \xC3; what that byte turns into is
    // left open.
    EXPECT_EQ(reply->output->substr(0, 9), cut.substr(0, 9));
}

} // namespace
