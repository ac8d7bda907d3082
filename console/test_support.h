#pragma once
// The test-support library lives in tests/support/; this name remains for
// the engine's fixtures until they include it from there.

#include "tests/support/test_console.h"
#include "tests/support/test_files.h"
