/*
 * Takes only the character type from the user's default locale; number formats stay.
 */
#include "system/character_type.h"

#include <clocale>

void UseUtf8CharacterType() { std::setlocale(LC_CTYPE, ""); }
