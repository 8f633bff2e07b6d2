/*
 * Pulls the id, the args and the cancel target out of one line of JSON as the parser reports its
 * events. parse() runs RequestReader over the line; an event method that returns false stops the
 * parser, and that is how the limits are enforced. m_depth counts open objects and arrays, and
 * m_field holds the last top-level key, so together they tell where a value belongs. The id goes
 * straight into the result, while the args are held back until finish(), which runs only for a
 * complete line.
 */
#include "engine/core/RequestLine.h"

namespace sorvik::engine {

namespace {

// Keeps what a request needs from the SAX events of one line.
class RequestReader
{
public:
    explicit RequestReader(RequestLine &out)
        : m_out(out)
    { }

    bool null() { return scalar(Json()); }
    bool boolean(bool v) { return scalar(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return scalar(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return scalar(Json(v)); }
    bool number_float(Json::number_float_t v, const std::string &) { return scalar(Json(v)); }
    bool string(std::string &v)
    {
        // Depth 2 under args means directly inside its array. A string after a bad element falls
        // through to scalar(), which drops it.
        if (m_depth == 2 && m_field == Field::Args && m_argsValid) {
            if (m_args.size() >= RequestLine::kMaxArgs)
                return false;
            m_args.push_back(std::move(v));
            return true;
        }
        return scalar(Json(std::move(v)));
    }
    bool binary(Json::binary_t &) { return false; }
    bool key(std::string &k)
    {
        // Keys deeper down leave m_field alone: in {"x":{"id":1}} the inner id is ignored.
        if (m_depth == 1)
            m_field = k == "id" ? Field::Id : k == "args" ? Field::Args : k == "cancel" ? Field::Cancel : Field::Other;
        return true;
    }
    bool start_object(std::size_t) { return open(false); }
    bool start_array(std::size_t) { return open(true); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

    void finish()
    {
        if (m_argsSeen) {
            // hasArgs without args tells the caller that args was there but was not an array of
            // strings.
            m_out.hasArgs = true;
            if (m_argsValid)
                m_out.args = std::move(m_args);
        }
    }

private:
    enum class Field { None, Id, Args, Cancel, Other };

    bool scalar(Json value)
    {
        if (m_depth == 0)
            return false; // the line must be an object
        // One element that is not a string spoils the whole list: ["a", 5] gives no args.
        if (m_depth == 2 && m_field == Field::Args)
            m_argsValid = false;
        if (m_depth != 1)
            return true;
        if (m_field == Field::Id)
            m_out.id = std::move(value);
        else if (m_field == Field::Cancel)
            m_out.cancel = std::move(value);
        else if (m_field == Field::Args)
            m_argsSeen = true; // arguments that are not an array
        return true;
    }

    bool open(bool array)
    {
        if (m_depth == 0 && array)
            return false;
        if (m_depth == 1 && m_field == Field::Args) {
            m_argsSeen = true;
            m_argsValid = array;
        } else if (m_depth == 2 && m_field == Field::Args) {
            m_argsValid = false;
        }
        // An id or a cancel target that is not a plain value is no id at all.
        if (m_depth == 1 && (m_field == Field::Id || m_field == Field::Cancel))
            (m_field == Field::Id ? m_out.id : m_out.cancel).reset();
        return ++m_depth <= RequestLine::kMaxDepth;
    }

    bool close()
    {
        --m_depth;
        return true;
    }

    RequestLine &m_out;
    std::size_t m_depth = 0;
    Field m_field = Field::None;
    bool m_argsSeen = false;
    bool m_argsValid = false;
    std::vector<std::string> m_args;
};

} // namespace

RequestLine RequestLine::parse(std::string_view text)
{
    RequestLine line;
    RequestReader reader(line);
    // The last argument makes the parser refuse anything after the object. An id read before a
    // failure stays in line.
    line.complete = Json::sax_parse(text.begin(), text.end(), &reader, nlohmann::detail::input_format_t::json, true);
    if (line.complete)
        reader.finish();
    return line;
}

} // namespace sorvik::engine
