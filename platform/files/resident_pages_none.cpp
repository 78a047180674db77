/*
 * Gives LetPagesGo an empty body, so callers need no platform check.
 */
#include "files/resident_pages.h"

void LetPagesGo(std::span<const std::uint8_t> /*Bytes*/) {}
