// The one instantiation of the json types and parsers that JsonDecode.h declares for every other unit.
#include "shared/core/JsonDecode.h"

template class nlohmann::basic_json<>;
template class nlohmann::basic_json<nlohmann::ordered_map>;
SORVIK_JSON_PARSER(, nlohmann::detail::iterator_input_adapter<std::string::const_iterator>)
SORVIK_JSON_PARSER(, nlohmann::detail::iterator_input_adapter<const char *>)
