/*
 * Parses text without throwing: bad syntax and excessive nesting both come back as a discarded
 * value.
 */
#include "shared/core/JsonText.h"

namespace sorvik {

nlohmann::json parseJsonText(std::string_view text, int maxDepth)
{
    using Json = nlohmann::json;
    bool tooDeep = false;
    const Json::parser_callback_t guard = [&](int depth, Json::parse_event_t event, Json &) {
        // The outermost container arrives with depth 0, so a limit of 64 admits 64 levels and
        // refuses the 65th.
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
            depth >= maxDepth)
            tooDeep = true;
        return !tooDeep;
    };
    Json value = Json::parse(text.begin(), text.end(), guard, false);
    if (tooDeep)
        return Json(Json::value_t::discarded);
    return value;
}

} // namespace sorvik
