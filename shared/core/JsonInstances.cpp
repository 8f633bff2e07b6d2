// The one instantiation of the json types that JsonDecode.h declares for every other unit.
#include "shared/core/JsonDecode.h"

template class nlohmann::basic_json<>;
template class nlohmann::basic_json<nlohmann::ordered_map>;
