#include "common/file_checks.h"

#include <cerrno>

#include "common/dos_names.h"
#include "common/drive_map.h"
#include "common/host_paths.h"
#include "platform/host_error.h"

namespace zent {

namespace {

// The number of characters of the UTF-8 text `text`.
std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

}  // namespace

void FailFileOperation(FileSession& files, int host_error, const std::string& path,
                       FileOperation operation) {
  CheckBreak(files.console);  // an operation cut short by a keyboard break is no failure
  // An entry that is no regular file is told in the words RefuseEntry has
  // for it, whichever operation met it.
  EntryInfo info;
  const bool special = host_error == EPERM && files.disk.Stat(path, &info) == 0 && info.is_special;
  std::string words(OperationWords(operation));
  std::string reason = special ? "not a regular file" : "";
  // A name too long in a directory that is there is the file's own (a
  // MenuPath without a separator runs into the menu's name): no file of
  // that name can be there, so nothing was to be replaced.
  if (host_error == ENAMETOOLONG && !path.empty() &&
      files.disk.Stat(DirectoryOf(path), &info) == 0) {
    if (operation == FileOperation::kReplace) words = OperationWords(FileOperation::kCreate);
    reason = "its name of " + std::to_string(CharacterCount(BaseNameOf(path))) +
             " characters is longer than the file system allows";
  }
  RuntimeFailure(files.console, DosErrorForPath(files, host_error, path),
                 FailureContext{ShownPath(path.empty() ? "." : path), words, host_error, reason},
                 PlaceOf(operation, path));
}

namespace {

FailureContext Refusal(const EntryInfo& info, const std::string& path, FileOperation operation) {
  return FailureContext{ShownPath(path), std::string(OperationWords(operation)),
                        info.is_directory ? EISDIR : 0,
                        info.is_directory ? ""
                        : info.is_special ? "not a regular file"
                                          : "the file is read-only"};
}

}  // namespace

void RefuseEntry(FileSession& files, const EntryInfo& info, const std::string& path,
                 FileOperation operation) {
  RuntimeFailure(files.console, kAccessDenied, Refusal(info, path, operation),
                 PlaceOf(operation, path));
}

bool IsReplaceable(const EntryInfo& info) {
  return !info.is_directory && !info.is_special && info.writable;
}

std::optional<EntryInfo> CheckReplaceable(FileSession& files, const std::string& path) {
  EntryInfo info;
  if (files.disk.Stat(path, &info) != 0) return std::nullopt;
  if (!IsReplaceable(info)) RefuseEntry(files, info, path, FileOperation::kReplace);
  return info;
}

bool MayWriteInPlace(int error, const std::optional<EntryInfo>& replaced) {
  // A value in `replaced` comes from CheckReplaceable and so already stands for a writable regular
  // file.
  return (error == EACCES || error == EPERM) && replaced.has_value();
}

std::optional<FailureContext> WhyNotWritable(FileSession& files, std::string_view dos_path) {
  const std::string path = NameForCreate(files, dos_path);
  EntryInfo info;
  const bool exists = files.disk.Stat(path, &info) == 0;
  if (exists) {
    // A directory that refuses new entries still lets an existing file be
    // written in place.
    if (!IsReplaceable(info)) return Refusal(info, path, FileOperation::kReplace);
    return std::nullopt;
  }
  const std::string directory = DirectoryOf(path);
  EntryInfo place;
  int error = files.disk.Stat(directory, &place);
  if (error == 0 && !place.is_directory) error = ENOTDIR;
  if (error == 0) error = files.disk.MayChangeEntries(directory);
  if (error != 0) return FailureContext{ShownPath(path), "cannot create", error, ""};
  return std::nullopt;
}

}  // namespace zent
