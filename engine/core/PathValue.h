#pragma once
// Paths and names as the engine sends them: {"display": text, "lossy": bool}. Bytes that are not valid
// UTF-8 are shown with U+FFFD and marked lossy; such a display text is never taken back as a path. A
// name that really holds U+FFFD reads exactly the same, so it is marked lossy too: one rule for both.

#include "shared/core/JsonDecode.h"

#include <string>
#include <string_view>

namespace sorvik::engine {

using Json = nlohmann::json;

struct PathValue
{
    std::string display;
    bool lossy = false;

    static PathValue fromBytes(std::string_view bytes);
    Json toJson() const;
};

inline Json pathJson(std::string_view bytes) { return PathValue::fromBytes(bytes).toJson(); }

} // namespace sorvik::engine
