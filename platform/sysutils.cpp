/*
 * Formats an Integer as decimal text by unwrapping it for std::to_string.
 */
#include "sysutils.h"

#include "integer.h"

std::string IntToStr(Integer N) { return std::to_string(N.Value()); }
