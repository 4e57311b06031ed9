// The disk a check of one board reads: the board's files as the host disk
// holds them, except the documents open in the editor, whose unsaved text is
// served in their place (and listed where the host has no such file yet).
// Relative paths are taken from the board directory, whatever the process's
// own current directory is, so that boards of several directories are
// checked by one process. Nothing can be written: every operation that would
// change the disk fails with EROFS, so the server never touches a board.
#ifndef ZENT_LSP_BOARD_DISK_H_
#define ZENT_LSP_BOARD_DISK_H_

#include <map>
#include <memory>
#include <string>

#include "platform/disk.h"

namespace zent::lsp {

class BoardDisk : public Disk {
 public:
  // `open_files`: absolute path -> the bytes to read there.
  BoardDisk(std::string board, std::map<std::string, std::shared_ptr<const std::string>> open_files,
            Disk& host);

  // The host path that `path` names: relative ones below the board.
  std::string Resolve(const std::string& path) const;

  int OpenRead(const std::string& path, std::unique_ptr<ReadHandle>* out) override;
  int Create(const std::string& path, bool exclusive, std::unique_ptr<WriteHandle>* out) override;
  int OpenInPlace(const std::string& path, std::unique_ptr<WriteHandle>* out) override;
  int SyncDirectory(const std::string& directory) override;
  int Remove(const std::string& path) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Stat(const std::string& path, EntryInfo* info) override;
  int List(const std::string& directory, std::vector<std::string>* names) override;
  bool CanOpenMore(int count) override { return host_.CanOpenMore(count); }
  // What the host would answer: the check tells what a compile would meet.
  int MayChangeEntries(const std::string& directory) override;

 private:
  std::string board_;
  std::map<std::string, std::shared_ptr<const std::string>> open_files_;
  // The version of each open file's text, found when first asked for: a
  // check asks several times.
  std::map<std::string, std::size_t> text_hashes_;
  Disk& host_;
};

}  // namespace zent::lsp

#endif  // ZENT_LSP_BOARD_DISK_H_
