/*
 * Takes the character type from the environment's locale, falling back to named UTF-8 locales when
 * its codeset differs.
 */
#include "system/character_type.h"

#include <langinfo.h>

#include <clocale>
#include <string_view>

void UseUtf8CharacterType() {
  std::setlocale(LC_CTYPE, "");
  const char* Codeset = nl_langinfo(CODESET);
  if (Codeset == nullptr || std::string_view(Codeset) != "UTF-8") {
    // Null means this locale is missing and nothing changed.
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
      std::setlocale(LC_CTYPE, "en_US.UTF-8");
    }
  }
}
