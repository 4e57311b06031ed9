// The Windows disk against the real file system (under Wine in CI): device
// names, files held open by another program, names beyond ASCII and paths
// beyond the old limit of 260 characters.
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <memory>
#include <string>

#include "platform/disk.h"
#include "platform/host_error.h"
#include "platform/windows/wide_path.h"
#include "platform/working_directory.h"

namespace zent {
namespace {

// A fresh directory in the temporary directory, removed with all it holds.
class TempDirectory {
 public:
  // The process id and the tick count in milliseconds form the name, which keeps test processes
  // that run side by side apart. CreateDirectoryW fails on a name that exists, and the test then
  // reports it.
  TempDirectory() {
    wchar_t base[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, base);
    wide_ = std::wstring(base) + L"zent-disk-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(GetTickCount64());
    EXPECT_TRUE(CreateDirectoryW(wide_.c_str(), nullptr));
    path_ = HostPathFromWide(wide_);
  }
  ~TempDirectory() { RemoveTree(L"\\\\?\\" + wide_); }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  // The host path of `name` in the directory.
  std::string PathOf(const std::string& name) const { return path_ + "/" + name; }

 private:
  // Depth first, since RemoveDirectoryW takes only an empty directory. Failures are ignored: they
  // leave files behind but fail no test.
  static void RemoveTree(const std::wstring& directory) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((directory + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = found.cFileName;
        // Following these would lead the recursion back into this directory or up to its parent.
        if (name == L"." || name == L"..") continue;
        const std::wstring path = directory + L"\\" + name;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
          RemoveTree(path);
        } else {
          // DeleteFileW refuses a read-only file.
          SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
          DeleteFileW(path.c_str());
        }
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    RemoveDirectoryW(directory.c_str());
  }

  std::wstring wide_;
  std::string path_;
};

// In this namespace the name hides the Windows API function. An existing file is emptied first,
// because Create is asked without `exclusive` (CREATE_ALWAYS). After a failed Write the handle's
// destructor closes the file.
int WriteFile(const std::string& path, const std::string& bytes) {
  std::unique_ptr<WriteHandle> handle;
  if (int error = HostDisk().Create(path, false, &handle); error != 0) return error;
  if (int error = handle->Write(bytes.data(), bytes.size()); error != 0) return error;
  return handle->Close();
}

// A file that cannot be opened gives a text of its own, so that it is not mistaken for an empty
// file. A read error ends the loop as the end of the file does, with the bytes read so far.
std::string ReadFile(const std::string& path) {
  std::unique_ptr<ReadHandle> handle;
  if (HostDisk().OpenRead(path, &handle) != 0) return "(unreadable)";
  std::string bytes;
  char buffer[512];
  std::size_t got = 0;
  while (handle->Read(buffer, sizeof buffer, &got) == 0 && got > 0) bytes.append(buffer, got);
  return bytes;
}

// WindowsDisk answers an empty LongPath with these errors, before it asks Windows anything. Letter
// case, an extension or a directory in front does not make a device name an ordinary one.
TEST(WindowsDiskTest, DeviceNamesAreNeverOpened) {
  TempDirectory dir;
  std::unique_ptr<ReadHandle> reader;
  std::unique_ptr<WriteHandle> writer;
  EntryInfo info;
  for (const char* name : {"CON", "nul", "CON.MNU", "COM1.MNU", "LPT9", "AUX.ZNT"}) {
    SCOPED_TRACE(name);
    const std::string path = dir.PathOf(name);
    EXPECT_EQ(HostDisk().Create(path, true, &writer), EACCES);
    EXPECT_EQ(HostDisk().Create(path, false, &writer), EACCES);
    EXPECT_EQ(HostDisk().OpenRead(path, &reader), EPERM);
    EXPECT_EQ(HostDisk().OpenInPlace(path, &writer), EPERM);
    EXPECT_EQ(HostDisk().Stat(path, &info), ENOENT);
    EXPECT_EQ(HostDisk().Stat(std::string(name), &info), ENOENT);
  }
}

// Another program holding a file open without sharing it, as a running
// board does: error 5, said in words, and the file as it was.
TEST(WindowsDiskTest, FileHeldWithoutSharingIsInUse) {
  TempDirectory dir;
  const std::string held_path = dir.PathOf("TOP.MNU");
  ASSERT_EQ(WriteFile(held_path, "earlier"), 0);
  ASSERT_EQ(WriteFile(dir.PathOf("TOP.TMP"), "newer"), 0);
  // Share mode 0 refuses later opens for reading, writing or deleting until this handle is closed.
  HANDLE held = CreateFileW(WideFromHostPath(held_path).c_str(), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::unique_ptr<ReadHandle> reader;
  std::unique_ptr<WriteHandle> writer;
  // The two opens fail in CreateFileW; Rename may get just "access denied" from MoveFileExW and
  // then finds the cause through InUse. All three must run before `held` is closed.
  const int errors[] = {HostDisk().OpenRead(held_path, &reader),
                        HostDisk().OpenInPlace(held_path, &writer),
                        HostDisk().Rename(dir.PathOf("TOP.TMP"), held_path)};
  for (int error : errors) {
    EXPECT_EQ(error, ETXTBSY);
    EXPECT_EQ(DosErrorFromErrno(error), 5);
    EXPECT_EQ(HostErrorText(error), "the file is in use by another program");
  }
  CloseHandle(held);
  EXPECT_EQ(ReadFile(held_path), "earlier");
  EXPECT_EQ(ReadFile(dir.PathOf("TOP.TMP")), "newer");
}

TEST(WindowsDiskTest, ReplacementIsOneRenameOverTheOldFile) {
  TempDirectory dir;
  ASSERT_EQ(WriteFile(dir.PathOf("TOP.MNU"), "earlier"), 0);
  ASSERT_EQ(WriteFile(dir.PathOf(".TOP.MNU.1.tmp"), "newer"), 0);
  EXPECT_EQ(HostDisk().Rename(dir.PathOf(".TOP.MNU.1.tmp"), dir.PathOf("TOP.MNU")), 0);
  EXPECT_EQ(ReadFile(dir.PathOf("TOP.MNU")), "newer");
  std::vector<std::string> names;
  // PathOf("") is the directory with a slash at its end. A single name in the list shows that the
  // rename also took the temporary name away.
  ASSERT_EQ(HostDisk().List(dir.PathOf(""), &names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"TOP.MNU"});
}

// A code page 437 name is stored as its characters and listed back as the
// same bytes; a name from the command line in UTF-8 names the same file.
TEST(WindowsDiskTest, NamesBeyondAsciiGoThroughCodePage437) {
  TempDirectory dir;
  ASSERT_EQ(WriteFile(dir.PathOf("M\x9ANU.MNU"), "menu"), 0);  // MÜNU.MNU
  // Searched through the API directly, to see the stored characters without the conversion back
  // that List makes.
  WIN32_FIND_DATAW found;
  const std::wstring pattern = WideFromHostPath(dir.PathOf("*.MNU"));
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  FindClose(search);
  EXPECT_EQ(std::wstring(found.cFileName), L"M\u00DCNU.MNU");
  std::vector<std::string> names;
  ASSERT_EQ(HostDisk().List(dir.PathOf(""), &names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"M\x9ANU.MNU"});
  EXPECT_EQ(ReadFile(dir.PathOf("M\xC3\x9CNU.MNU")), "menu");
}

TEST(WindowsDiskTest, PathsLongerThan260Characters) {
  TempDirectory dir;
  std::string path = dir.PathOf("");
  path.pop_back();
  for (int level = 0; level < 12; ++level) {
    // A level adds 27 characters, or 28 from level 10 on: 10 * 27 + 2 * 28 = 326, beyond 300
    // wherever the temporary directory lies.
    path += "/DIRECTORY-" + std::to_string(level) + "-OF-A-DEEP-TREE";
    ASSERT_TRUE(CreateDirectoryW(LongPath(path).c_str(), nullptr)) << level;
  }
  ASSERT_GT(path.size(), 300u);
  const std::string file = path + "/TOP.MNU";
  ASSERT_EQ(WriteFile(file, "deep"), 0);
  EXPECT_EQ(ReadFile(file), "deep");
  EntryInfo info;
  EXPECT_EQ(HostDisk().Stat(file, &info), 0);
  EXPECT_EQ(info.version.size, 4);
  EXPECT_EQ(HostDisk().Remove(file), 0);
}

TEST(WindowsDiskTest, ScratchFileKeepsWhatIsWrittenAtItsOffsets) {
  std::unique_ptr<ScratchHandle> scratch;
  ASSERT_EQ(HostDisk().CreateScratch(&scratch), 0);
  ASSERT_EQ(scratch->WriteAt(0, "first", 5), 0);
  ASSERT_EQ(scratch->WriteAt(1 << 20, "far", 3), 0);
  // Offsets 2 and 3 turn "first" into "fiRSt": the place comes from the offset, not from where the
  // previous write ended.
  ASSERT_EQ(scratch->WriteAt(2, "RS", 2), 0);
  char buffer[5] = {};
  ASSERT_EQ(scratch->ReadAt(0, buffer, 5), 0);
  EXPECT_EQ(std::string(buffer, 5), "fiRSt");
  ASSERT_EQ(scratch->ReadAt(1 << 20, buffer, 3), 0);
  EXPECT_EQ(std::string(buffer, 3), "far");
  // Offset 1048579 is the end of the file. ReadFile may fail there or report 0 bytes, which ReadAt
  // turns into EIO, so the test asks just for a nonzero result.
  EXPECT_NE(scratch->ReadAt((1 << 20) + 3, buffer, 1), 0);  // never written
}

TEST(WorkingDirectoryTest, AbsolutePathsOfWindows) {
  for (const char* path : {"C:\\BBS", "c:/bbs", "\\\\server\\share", "/bbs", "\\BBS"}) {
    EXPECT_TRUE(IsAbsoluteHostPath(path)) << path;
  }
  // "C:BBS" and "C:" depend on the current directory of drive C; "1:/x" has no letter before its
  // colon.
  for (const char* path : {"", "BBS", "C:BBS", "C:", "1:/x", "./BBS"}) {
    EXPECT_FALSE(IsAbsoluteHostPath(path)) << path;
  }
}

TEST(WidePathTest, PartsAreUtf8OrCodePage437) {
  // Each part is judged by itself, so one path can mix both encodings. "C:" gains a backslash,
  // because without it Windows would take the drive's current directory.
  const struct {
    std::string host;
    std::wstring wide;
  } cases[] = {
      {"MENUS/TOP.MNU", L"MENUS\\TOP.MNU"},
      {"C:", L"C:\\"},
      {"M\x9ANU\\\xE9T\xE9", L"M\u00DCNU\\\u0398T\u0398"},     // code page 437
      {"Zo\xC3\xAB/M\x9ANU.MNU", L"Zo\u00EB\\M\u00DCNU.MNU"},  // UTF-8, then 437
      {"\xC3", L"\u251C"},                                     // not UTF-8 alone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(WideFromHostPath(c.host), c.wide);
  }
  // From the file system: code page 437 where it has every character, UTF-8
  // otherwise, and never a 437 form that reads back as UTF-8.
  EXPECT_EQ(HostPathFromWide(L"M\u00DCNU\\TOP.MNU"), "M\x9ANU/TOP.MNU");
  EXPECT_EQ(HostPathFromWide(L"\u20AC"), "\xE2\x82\xAC");
  // In code page 437 these two characters are the bytes C3 A9, which would read back as the UTF-8
  // form of one other letter.
  EXPECT_EQ(HostPathFromWide(L"\u251C\u2310"), "\xE2\x94\x9C\xE2\x8C\x90");
  EXPECT_EQ(WideFromHostPath(HostPathFromWide(L"\u251C\u2310")), L"\u251C\u2310");
}

}  // namespace
}  // namespace zent
