#pragma once
// The engine reads outside JSON text with the programs' one depth guard (sorvik::parseJsonText), which
// names in sorvik::engine reach as they stand.

#include "shared/core/JsonText.h"
