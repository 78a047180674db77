/*
 * Formats the raw value, since std::to_string has no Integer overload.
 */
#include "runtime/sysutils.h"

#include "runtime/integer.h"

std::string IntToStr(Integer N) { return std::to_string(N.Value()); }
