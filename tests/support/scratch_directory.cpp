/*
 * Ties a temporary folder and a change of working directory to the lifetime of an object.
 */
#include "support/scratch_directory.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace test_support {

ScratchDirectory::ScratchDirectory(const std::string& Prefix) {
  std::string Template = (std::filesystem::temp_directory_path() / (Prefix + "-XXXXXX")).string();
  // mkdtemp writes the chosen name over the X's, so Template holds the real path afterwards.
  if (mkdtemp(Template.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + Template);
  }
  FPath = Template;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code Ignored;
  std::filesystem::remove_all(FPath, Ignored);
}

WorkingDirectory::WorkingDirectory(const std::filesystem::path& Directory)
    : FPrevious(std::filesystem::current_path()) {
  std::filesystem::current_path(Directory);
}

WorkingDirectory::~WorkingDirectory() {
  // The error_code overload keeps a failure from throwing out of the destructor.
  std::error_code Ignored;
  std::filesystem::current_path(FPrevious, Ignored);
}

}  // namespace test_support
