/*
 * Lets the start-up call link where there are no heap thresholds to set.
 */
#include "system/freed_memory.h"

void ReturnFreedMemory() {}
