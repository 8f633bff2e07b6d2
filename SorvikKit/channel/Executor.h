#pragma once
// The executor interface moved to shared/core so that programs without the kit can use it; this name
// stays for code that still includes it from here.

#include "shared/core/Executor.h"
