// A header of the window's that the game model may not include: this must not compile.
#include "forms/forms.h"
