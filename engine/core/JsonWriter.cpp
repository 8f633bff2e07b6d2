/*
 * Builds JSON text in a buffer and hands it to the sink in pieces. A stack of open arrays and
 * objects decides where commas go and which keys may follow, and object() merges short values with
 * parts that write themselves through the same writer. The caller ends with flush(), or the tail
 * stays in the buffer.
 */
#include "engine/core/JsonWriter.h"

#include <stdexcept>

namespace sorvik::engine {

namespace {

std::string dumped(const Json &value)
{
    // Without the replace handler, dump throws on invalid UTF-8.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

JsonWriter::JsonWriter(Sink sink, std::size_t chunk)
    : m_sink(std::move(sink))
    , m_chunk(chunk)
{
    m_text.reserve(chunk + 4096);
}

void JsonWriter::beforeValue()
{
    // The value completes a member whose comma key() has already dealt with.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_open.empty())
        return;
    Level &level = m_open.back();
    if (level.object)
        throw std::logic_error("JsonWriter: an object member needs its key");
    if (level.written)
        m_text += ',';
    level.written = true;
}

void JsonWriter::value(const Json &value)
{
    beforeValue();
    m_text += dumped(value);
    // Only here is the size looked at, so brackets and keys wait for the next value or flush().
    if (m_text.size() >= m_chunk)
        flush();
}

void JsonWriter::beginArray()
{
    beforeValue();
    m_text += '[';
    m_open.push_back({ false, false, {} });
}

void JsonWriter::endArray()
{
    m_open.pop_back();
    m_text += ']';
}

void JsonWriter::beginObject()
{
    beforeValue();
    m_text += '{';
    m_open.push_back({ true, false, {} });
}

void JsonWriter::key(std::string_view key)
{
    Level &level = m_open.back();
    // An equal key is refused too, so no object gets a duplicate.
    if (!level.object || m_afterKey || (level.written && key <= level.lastKey))
        throw std::logic_error("JsonWriter: object keys out of place or out of order");
    level.lastKey.assign(key);
    if (level.written)
        m_text += ',';
    level.written = true;
    m_text += dumped(Json(key));
    m_text += ':';
    m_afterKey = true;
}

void JsonWriter::endObject()
{
    m_open.pop_back();
    m_text += '}';
}

void JsonWriter::object(const Json &keys, const Parts &parts)
{
    beginObject();
    auto part = parts.begin();
    // The parts whose keys sort before `next` (all that are left without one).
    const auto writeParts = [&](const std::string *next) {
        // With keys a and c and parts b and d, b is written before c, and d by the last call,
        // which has no next key.
        for (; part != parts.end() && (!next || part->first < *next); ++part) {
            if (keys.is_object() && keys.contains(part->first))
                continue;
            key(part->first);
            part->second(*this);
        }
    };
    if (keys.is_object()) {
        for (auto it = keys.begin(); it != keys.end(); ++it) {
            writeParts(&it.key());
            key(it.key());
            value(it.value());
        }
    }
    writeParts(nullptr);
    endObject();
}

void JsonWriter::flush()
{
    if (m_text.empty())
        return;
    m_sink(m_text);
    m_text.clear();
}

} // namespace sorvik::engine
