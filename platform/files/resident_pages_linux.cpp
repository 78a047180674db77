#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "files/resident_pages.h"

void LetPagesGo(std::span<const std::uint8_t> Bytes) {
  const long PageSize = sysconf(_SC_PAGESIZE);
  if (PageSize <= 0 || Bytes.empty()) {
    return;
  }
  const auto Page = static_cast<std::size_t>(PageSize);
  // The whole pages inside Bytes: from the first page boundary in it to the last.
  const std::size_t Into = reinterpret_cast<std::uintptr_t>(Bytes.data()) % Page;
  const std::size_t Skip = Into == 0 ? 0 : Page - Into;
  if (Skip >= Bytes.size()) {
    return;
  }
  const std::size_t Length = (Bytes.size() - Skip) / Page * Page;
  if (Length > 0) {
    // Read-only pages of the program's file: dropped, and read from it again if ever needed.
    static_cast<void>(
        madvise(const_cast<std::uint8_t*>(Bytes.data() + Skip), Length, MADV_DONTNEED));
  }
}
