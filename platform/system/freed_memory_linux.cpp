#include <malloc.h>

#include "system/freed_memory.h"

namespace {

// Blocks from this size on are mapped on their own, and unmapped when freed; free memory at
// the heap's top beyond it is given back. glibc's first figure, held: set, it no longer grows.
constexpr int LargeBlock = 128 * 1024;

}  // namespace

void ReturnFreedMemory() {
  mallopt(M_MMAP_THRESHOLD, LargeBlock);
  mallopt(M_TRIM_THRESHOLD, LargeBlock);
}
