#pragma once
// Writes one JSON value as text while it is produced, so that an answer listing millions of entries
// never exists whole in memory. The text is byte for byte what Json::dump gives for the same value
// (compact, object keys in their sorted order, invalid UTF-8 replaced); whole small values go through
// Json::dump itself, so names are escaped by one rule everywhere.

#include "shared/core/JsonDecode.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::engine {

using Json = nlohmann::json;

class JsonWriter
{
public:
    // Receives the text in pieces of about a chunk; the last piece comes from flush().
    using Sink = std::function<void(std::string_view text)>;
    // Writes one value in place: what a long part of an answer is, before it is written.
    using Part = std::function<void(JsonWriter &writer)>;
    // The long values of an object, by key: written by their parts, in key order among the short ones.
    using Parts = std::map<std::string, Part>;

    explicit JsonWriter(Sink sink, std::size_t chunk = 64 * 1024);
    JsonWriter(const JsonWriter &) = delete;
    JsonWriter &operator=(const JsonWriter &) = delete;

    // A whole value (an array element, or the value after key()).
    void value(const Json &value);
    void beginArray();
    void endArray();
    void beginObject();
    // Keys of one object must come in Json's own order (byte order), as dump writes them.
    void key(std::string_view key);
    void endObject();
    // An object of the short keys of `keys` and the long ones of `parts`; a key in both is taken from keys.
    void object(const Json &keys, const Parts &parts);

    // Hands the text not yet given to the sink.
    void flush();

private:
    void beforeValue();

    Sink m_sink;
    std::size_t m_chunk;
    std::string m_text;
    struct Level
    {
        bool object = false;
        bool written = false; // a comma comes before the next element
        std::string lastKey; // a key out of order fails rather than change the bytes
    };
    std::vector<Level> m_open;
    bool m_afterKey = false;
};

} // namespace sorvik::engine
