#include "common/backup_copy.h"

#include "common/file_reading.h"
#include "common/host_paths.h"
#include "common/output_file.h"
#include "common/temporary_files.h"

namespace zent {

std::string KeepEarlierCopy(FileSession& files, const std::string& path,
                            const std::string& temporary_path, std::string_view backup_dos_path,
                            std::unique_ptr<EarlierBytes> compared, Where where) {
  EntryInfo info;
  if (TheDisk().Stat(path, &info) != 0) return "";
  std::optional<bool> differs;
  if (compared) differs = compared->Differs(info.version);
  compared.reset();
  if (!differs) differs = !SameBytes(files, path, temporary_path, where);
  if (!*differs) return "";
  InputFile earlier(files, path, where);
  OutputFile copy(files, backup_dos_path, OutputFile::Mode::kReplaceWhole, where);
  auto chunk = std::make_unique_for_overwrite<char[]>(kFileBufferSize);
  while (std::size_t got = earlier.Take(chunk.get(), kFileBufferSize, where)) {
    copy.Write(std::string_view(chunk.get(), got), where);
  }
  earlier.Close(where);
  copy.Close(where);
  return copy.path();
}

bool TryCopy(FileSession& files, const std::string& from, const std::string& to) {
  EntryInfo info;
  if (TheDisk().Stat(to, &info) == 0 && !IsReplaceable(info)) return false;
  std::unique_ptr<ReadHandle> in;
  if (TheDisk().OpenRead(from, &in) != 0) return false;
  std::string temporary;
  std::unique_ptr<WriteHandle> out;
  if (CreateTemporaryFile(to, &temporary, &out) != 0) return false;
  auto chunk = std::make_unique_for_overwrite<char[]>(kFileBufferSize);
  bool copied = true;
  for (std::size_t got = 0; copied;) {
    copied = in->Read(chunk.get(), kFileBufferSize, &got) == 0;
    if (!copied || got == 0) break;
    copied = out->Write(chunk.get(), got) == 0;
  }
  copied = copied && out->Sync() == 0;
  copied = out->Close() == 0 && copied;
  in->Close();
  copied = copied && TheDisk().Rename(temporary, to) == 0;
  if (!copied) {
    TheDisk().Remove(temporary);
    return false;
  }
  files.renamed_directories.insert(DirectoryOf(to));
  return true;
}

bool SameBytesAs(FileSession& files, const std::string& path, std::string_view bytes, Where where) {
  InputFile file(files, path, where);
  std::string held(bytes.size() + 1, '\0');
  const std::size_t got = file.Take(held.data(), held.size(), where);
  file.Close(where);
  return got == bytes.size() && std::string_view(held.data(), got) == bytes;
}

}  // namespace zent
