#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "pictures/resident_pages.h"

void LetPagesGo(std::span<const std::uint8_t> Bytes) {
  const long PageSize = sysconf(_SC_PAGESIZE);
  if (PageSize <= 0 || Bytes.empty()) {
    return;
  }
  const auto Page = static_cast<std::uintptr_t>(PageSize);
  const auto Start = reinterpret_cast<std::uintptr_t>(Bytes.data());
  const std::uintptr_t First = (Start + Page - 1) / Page * Page;
  const std::uintptr_t End = (Start + Bytes.size()) / Page * Page;
  if (First < End) {
    // Read-only pages of the program's file: dropped, and read from it again if ever needed.
    static_cast<void>(madvise(reinterpret_cast<void*>(First), End - First, MADV_DONTNEED));
  }
}
