// Folders of a test's own: made fresh under the system's temporary directory, and taken away
// with all they hold when the test is done.
#pragma once

#include <filesystem>
#include <string>

namespace test_support {

// A fresh, empty directory named Prefix and six random characters; removed with everything in
// it when the object goes. Throws std::system_error when it cannot be made.
class ScratchDirectory {
 public:
  explicit ScratchDirectory(const std::string& Prefix = "fimbo-test");
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory();

  [[nodiscard]] const std::filesystem::path& Path() const { return FPath; }

 private:
  std::filesystem::path FPath;
};

// Directory is the working directory for as long as the object lives; then the previous one
// comes back.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::filesystem::path& Directory);
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;
  ~WorkingDirectory();

 private:
  std::filesystem::path FPrevious;
};

}  // namespace test_support
