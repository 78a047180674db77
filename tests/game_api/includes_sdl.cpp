// SDL, which the game may not include: this must not compile.
#include <SDL.h>
