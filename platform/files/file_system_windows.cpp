/*
 * Does the file system work through std::filesystem, with the error_code overloads, so that a
 * failed query becomes nullopt or false. FactsOf follows links while EntryExists looks at the link
 * itself. Splitting and joining are left to path, and an empty directory is listed as ".".
 */
#include <filesystem>
#include <system_error>

#include "files/file_system.h"

std::optional<TFileFacts> FactsOf(const std::string& Name) {
  std::error_code Error;
  const std::filesystem::file_status Status = std::filesystem::status(Name, Error);
  if (Error || !std::filesystem::exists(Status)) {
    return std::nullopt;
  }
  TFileFacts Facts;
  Facts.Regular = std::filesystem::is_regular_file(Status);
  if (Facts.Regular) {
    Facts.Size = std::filesystem::file_size(Name, Error);
    if (Error) {
      return std::nullopt;
    }
    // The raw tick count of the file clock, whose epoch and unit are the library's own: compare it
    // only with other counts obtained here.
    Facts.Written = std::filesystem::last_write_time(Name, Error).time_since_epoch().count();
    if (Error) {
      return std::nullopt;
    }
  }
  return Facts;
}

bool EntryExists(const std::string& Name) {
  std::error_code Error;
  // A failed query gives a status of type none, which counts as not existing.
  return std::filesystem::exists(std::filesystem::symlink_status(Name, Error));
}

TNameParts PartsOf(const std::string& Name) {
  const std::filesystem::path Path(Name);
  return {Path.parent_path().string(), Path.filename().string()};
}

std::string Joined(const std::string& Directory, const std::string& Last) {
  return (std::filesystem::path(Directory) / Last).string();
}

std::optional<std::vector<std::string>> EntriesOf(const std::string& Directory) {
  std::error_code Error;
  std::filesystem::directory_iterator Entry(Directory.empty() ? "." : Directory, Error);
  std::vector<std::string> Names;
  for (; !Error && Entry != std::filesystem::directory_iterator(); Entry.increment(Error)) {
    Names.push_back(Entry->path().filename().string());
  }
  // A failed increment also ends the loop, so this check keeps a partial list from passing as
  // complete.
  if (Error) {
    return std::nullopt;
  }
  return Names;
}

std::optional<std::string> FullName(const std::string& Name) {
  std::error_code Error;
  const std::filesystem::path Full = std::filesystem::absolute(Name, Error);
  if (Error) {
    return std::nullopt;
  }
  return Full.string();
}
