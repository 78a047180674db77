// A header of the layer that the game may not include: this must not compile.
#include "graphics/owed_places.h"
