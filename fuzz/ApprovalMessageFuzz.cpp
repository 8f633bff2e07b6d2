// The approval socket's lines: the engine's ask and done lines as the app reads them, and the app's
// answer as the engine reads it.
#include "shared/approvals/ApprovalAnswer.h"
#include "shared/approvals/ApprovalMessage.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view line(reinterpret_cast<const char *>(data), size);
    if (const auto message = sorvik::ApprovalMessage::fromLine(line)) {
        // What was read writes again.
        if (const auto *ask = message->ask())
            (void)sorvik::ApprovalMessage::askLine(*ask);
        if (const auto *done = message->done())
            (void)sorvik::ApprovalMessage::doneLine(*done);
    }
    (void)sorvik::ApprovalAnswer::fromLine(line);
    return 0;
}
