// Saving through SaveFileSafely: the writer sees the target's name, a
// finished save leaves the one new file, and every failure leaves the target
// and its folder as they were, with the system's reason.
#include "safe_save.h"
#include "save_chain.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include "file_names.h"
#include "wav_test_files.h"

namespace {

// What the test writer writes and saw.
struct WriterScript {
  std::string Bytes;     // written to the handle it is given
  int Result;            // returned after writing
  std::string SeenPath;  // the path it was given; "" when it was not called
};

int ScriptedWriter(HANDLE file, LPCSTR path, void *context) {
  WriterScript *script = (WriterScript *)context;
  script->SeenPath = path;
  DWORD written = 0;
  if (!script->Bytes.empty() &&
      (!WriteFile(file, script->Bytes.data(), (DWORD)script->Bytes.size(), &written, nullptr) ||
       written != script->Bytes.size()))
    return 0;
  return script->Result;
}

void Put(const std::string &path, const std::string &text) {
  ASSERT_EQ(1, WriteFileBytes(path, Bytes(text.begin(), text.end()))) << path;
}

// A new empty folder of the scratch folder, removed with its files.
class SafeSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int count = 0;
    Folder = ScratchPath(("save-" + std::to_string(++count)).c_str());
    ASSERT_EQ(1, MakeFolder(Folder));
  }
  void TearDown() override {
    for (const std::string &name : ListFolder(Folder)) {
      std::string path = JoinPath(Folder, name);
#ifndef _WIN32
      unlink(path.c_str());
#endif
      RemoveFile(path);
      RemoveFolder(path);
    }
    RemoveFolder(Folder);
  }
  std::string Folder;
};

TEST_F(SafeSaveTest, WritesANewFileOrReplacesTheOldOneWhole) {
  std::string target = JoinPath(Folder, "sound data.c");
  char reason[ERROR_TEXT_CAPACITY];
  WriterScript first = {"the first contents", 1, ""};
  ASSERT_EQ(1, SaveFileSafely(target.c_str(), ScriptedWriter, &first, reason)) << reason;
  EXPECT_EQ(target, first.SeenPath);  // the target's name, not the temporary file's
  EXPECT_EQ("the first contents", FileText(target));

  WriterScript shorter = {"new", 1, ""};
  ASSERT_EQ(1, SaveFileSafely(target.c_str(), ScriptedWriter, &shorter, reason)) << reason;
  EXPECT_EQ("new", FileText(target));
  EXPECT_EQ(std::vector<std::string>{"sound data.c"}, ListFolder(Folder));

  // The longest names: the temporary file's name must fit the file system's
  // too (255 bytes or characters), and on Windows the path, past MAX_PATH,
  // takes its long form.
  std::string longName = std::string(250, 'n') + ".c";
  std::string longPath = JoinPath(Folder, longName);
  WriterScript writer = {"long", 1, ""};
  ASSERT_EQ(1, SaveFileSafely(longPath.c_str(), ScriptedWriter, &writer, reason)) << reason;
  EXPECT_EQ("long", FileText(longPath));
  EXPECT_EQ((std::vector<std::string>{longName, "sound data.c"}), ListFolder(Folder));
}

TEST_F(SafeSaveTest, AFailedSaveLeavesTheTargetAndItsFolderAsTheyWere) {
  Put(JoinPath(Folder, "old.c"), "old");
  MakeFolder(JoinPath(Folder, "a folder"));
  struct Case {
    const char *What;
    std::string Target;
    WriterScript Writer;
    const char *Reason;  // the system's text on Linux; Windows must give one when this is not ""
    bool Called;         // whether the writer runs at all
  } cases[] = {
      {"the writer gives up half way", JoinPath(Folder, "old.c"), {"half", 0, ""}, "", true},
      {"the writer gives up after the old bytes", JoinPath(Folder, "old.c"), {"old", 0, ""}, "", true},
      {"the same with no file there", JoinPath(Folder, "fresh.c"), {"half", 0, ""}, "", true},
      {"a folder that does not exist", JoinPath(JoinPath(Folder, "no such folder"), "out.c"), {"new", 1, ""},
       "No such file or directory", false},
      {"a folder as the target", JoinPath(Folder, "a folder"), {"new", 1, ""}, "Is a directory", false},
      {"a path that ends in a separator", JoinPath(Folder, ""), {"new", 1, ""}, "Is a directory", false},
  };
  // Each through the save that replaces and the one that compares first.
  for (int ifChanged = 0; ifChanged < 2; ++ifChanged) {
    for (Case c : cases) {
      char reason[ERROR_TEXT_CAPACITY] = "not set";
      int unchanged = -1;
      EXPECT_EQ(0, ifChanged ? SaveFileIfChanged(c.Target.c_str(), ScriptedWriter, &c.Writer, reason, &unchanged)
                             : SaveFileSafely(c.Target.c_str(), ScriptedWriter, &c.Writer, reason))
          << c.What;
      if (ifChanged) {
        EXPECT_EQ(0, unchanged) << c.What;
      }
#ifdef _WIN32
      EXPECT_EQ(c.Reason[0] != '\0', reason[0] != '\0') << c.What << ": " << reason;
#else
      EXPECT_STREQ(c.Reason, reason) << c.What;
#endif
      EXPECT_EQ(c.Called, !c.Writer.SeenPath.empty()) << c.What;
      EXPECT_EQ("old", FileText(JoinPath(Folder, "old.c"))) << c.What;
      EXPECT_EQ((std::vector<std::string>{"a folder", "old.c"}), ListFolder(Folder)) << c.What;
    }
  }
}

// A chain of saves: each file is written and flushed while every target
// still holds its old bytes, then they take their places last to first; a
// link of the chain that fails leaves every target as it was.
struct ChainLink {
  std::string Target;
  WriterScript Writer;
  ChainLink *Next;                 // or null
  std::vector<std::string> *Seen;  // the targets' texts at the time each link was ready
  char Reason[ERROR_TEXT_CAPACITY];
};

int SaveLink(void *context);

int ReadyLink(void *context) {
  ChainLink *link = (ChainLink *)context;
  link->Seen->push_back(FileText(link->Target));
  return link->Next ? SaveLink(link->Next) : 1;
}

int SaveLink(void *context) {
  ChainLink *link = (ChainLink *)context;
  return SaveFileBeforeNext(link->Target.c_str(), ScriptedWriter, &link->Writer, ReadyLink, link, link->Reason,
                            nullptr);
}

TEST_F(SafeSaveTest, AChainOfSavesTakesItsPlacesOnlyOnceEveryFileIsReady) {
  const std::string unit = JoinPath(Folder, "bank.c"), header = JoinPath(Folder, "bank.h");
  Put(unit, "old unit");
  Put(header, "old header");
  std::vector<std::string> seen;
  ChainLink last = {header, {"new header", 1, ""}, nullptr, &seen, ""};
  ChainLink first = {unit, {"new unit", 1, ""}, &last, &seen, ""};
  ASSERT_EQ(1, SaveLink(&first)) << first.Reason << last.Reason;
  EXPECT_EQ((std::vector<std::string>{"old unit", "old header"}), seen);
  EXPECT_EQ("new unit", FileText(unit));
  EXPECT_EQ("new header", FileText(header));

  // The header's writer fails: the unit, written and ready, is not put in place.
  seen.clear();
  first.Writer = {"newer unit", 1, ""};
  last.Writer = {"half", 0, ""};
  EXPECT_EQ(0, SaveLink(&first));
  EXPECT_EQ((std::vector<std::string>{"new unit"}), seen);
  EXPECT_EQ("new unit", FileText(unit));
  EXPECT_EQ("new header", FileText(header));
  EXPECT_EQ((std::vector<std::string>{"bank.c", "bank.h"}), ListFolder(Folder));

  // A target whose bytes do not change still lets the next one be saved.
  seen.clear();
  first.Writer = {"new unit", 1, ""};
  last.Writer = {"newest header", 1, ""};
  int unchanged = 0;
  ASSERT_EQ(1, SaveFileBeforeNext(unit.c_str(), ScriptedWriter, &first.Writer, ReadyLink, &first, first.Reason,
                                  &unchanged));
  EXPECT_EQ(1, unchanged);
  EXPECT_EQ("newest header", FileText(header));
  EXPECT_EQ((std::vector<std::string>{"bank.c", "bank.h"}), ListFolder(Folder));
}

// SaveFileChain: a file that cannot be written (its folder missing, its
// writer failing) is the one named, with its reason, and no file of the
// chain is replaced; saved whole, each holds its new bytes. Replacing, a
// file of the same bytes is written anew; if changed, it is kept as it was.
TEST_F(SafeSaveTest, AChainOfFilesIsSavedWholeOrNotAtAll) {
  const std::string unit = JoinPath(Folder, "x.c"), header = JoinPath(Folder, "x.h"), rule = JoinPath(Folder, "x.d");
  Put(unit, "old unit");
  Put(header, "old header");
  Put(rule, "old rule");
  WriterScript writers[3] = {{"new unit", 1, ""}, {"new header", 1, ""}, {"new rule", 1, ""}};
  SaveChainFile files[3] = {{unit.c_str(), ScriptedWriter, &writers[0]},
                            {header.c_str(), ScriptedWriter, &writers[1]},
                            {rule.c_str(), ScriptedWriter, &writers[2]}};
  char reason[ERROR_TEXT_CAPACITY];
  const std::string missing = JoinPath(JoinPath(Folder, "none"), "x.d");
  files[2].Path = missing.c_str();
  EXPECT_EQ(2, SaveFileChain(files, 3, SAVE_CHAIN_IF_CHANGED, reason));
  EXPECT_NE('\0', reason[0]);
  files[2].Path = rule.c_str();
  writers[1].Result = 0;
  EXPECT_EQ(1, SaveFileChain(files, 3, SAVE_CHAIN_REPLACE, reason));
  EXPECT_EQ("", writers[2].SeenPath);  // the files after a failed one are not begun
  EXPECT_EQ("old unit", FileText(unit));
  EXPECT_EQ("old header", FileText(header));
  EXPECT_EQ("old rule", FileText(rule));
  EXPECT_EQ((std::vector<std::string>{"x.c", "x.d", "x.h"}), ListFolder(Folder));

  writers[1].Result = 1;
  ASSERT_EQ(3, SaveFileChain(files, 3, SAVE_CHAIN_REPLACE, reason)) << reason;
  EXPECT_EQ("new unit", FileText(unit));
  EXPECT_EQ("new header", FileText(header));
  EXPECT_EQ("new rule", FileText(rule));
#ifndef _WIN32
  struct stat before, replaced, kept;
  ASSERT_EQ(0, stat(unit.c_str(), &before));
  ASSERT_EQ(3, SaveFileChain(files, 3, SAVE_CHAIN_REPLACE, reason)) << reason;
  ASSERT_EQ(0, stat(unit.c_str(), &replaced));
  EXPECT_NE(before.st_ino, replaced.st_ino);
  ASSERT_EQ(3, SaveFileChain(files, 3, SAVE_CHAIN_IF_CHANGED, reason)) << reason;
  ASSERT_EQ(0, stat(unit.c_str(), &kept));
  EXPECT_EQ(replaced.st_ino, kept.st_ino);
#endif
  EXPECT_EQ((std::vector<std::string>{"x.c", "x.d", "x.h"}), ListFolder(Folder));
}

// A writer that writes its bytes in pieces of a few bytes each.
struct PieceScript {
  std::string Bytes;
  size_t Piece;
};

int PieceWriter(HANDLE file, LPCSTR, void *context) {
  const PieceScript *script = (const PieceScript *)context;
  for (size_t at = 0; at < script->Bytes.size(); at += script->Piece) {
    const size_t length = script->Bytes.size() - at < script->Piece ? script->Bytes.size() - at : script->Piece;
    DWORD written = 0;
    if (!WriteFile(file, script->Bytes.data() + at, (DWORD)length, &written, nullptr) || written != length) return 0;
  }
  return 1;
}

// A save that may be unchanged writes the new bytes whatever they share
// with the old: differing at the start, in the middle of a piece, at the
// end, longer, shorter, empty; and the same bytes are no save at all.
TEST_F(SafeSaveTest, ASaveIfChangedWritesWhereverTheBytesDiffer) {
  const std::string old(200000, 'o');
  std::string middle = old, last = old;
  middle[123457] = 'x';
  last.back() = 'x';
  const struct {
    const char *what;
    std::string bytes;
    int unchanged;
  } cases[] = {
      {"the same", old, 1},
      {"the first byte", "x" + old.substr(1), 0},
      {"in the middle", middle, 0},
      {"the last byte", last, 0},
      {"longer", old + "more", 0},
      {"shorter", old.substr(0, 150001), 0},
      {"empty", "", 0},
  };
  for (size_t piece : {size_t(1000), size_t(65536 + 7), size_t(300000)}) {
    for (const auto &c : cases) {
      const std::string target = JoinPath(Folder, "out.c");
      Put(target, old);
      PieceScript writer = {c.bytes, piece};
      char reason[ERROR_TEXT_CAPACITY];
      int unchanged = -1;
      ASSERT_EQ(1, SaveFileIfChanged(target.c_str(), PieceWriter, &writer, reason, &unchanged)) << c.what << reason;
      EXPECT_EQ(c.unchanged, unchanged) << c.what << ", pieces of " << piece;
      EXPECT_TRUE(c.bytes == FileText(target)) << c.what << ", pieces of " << piece;
      EXPECT_EQ(std::vector<std::string>{"out.c"}, ListFolder(Folder)) << c.what;
    }
  }
}

// The file's identity (device and inode, or volume and file index) and the
// time of its last write, for a save that must leave them as they are.
struct FileStamp {
  unsigned long long Device, Index, WriteTime;
};

FileStamp StampOf(const std::string &path) {
  FileStamp stamp = {0, 0, 0};
#ifdef _WIN32
  HANDLE file = CreateFileUtf8(path.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  BY_HANDLE_FILE_INFORMATION info;
  if (file == INVALID_HANDLE_VALUE) return stamp;
  if (GetFileInformationByHandle(file, &info)) {
    stamp.Device = info.dwVolumeSerialNumber;
    stamp.Index = (unsigned long long)info.nFileIndexHigh << 32 | info.nFileIndexLow;
    stamp.WriteTime = (unsigned long long)info.ftLastWriteTime.dwHighDateTime << 32 | info.ftLastWriteTime.dwLowDateTime;
  }
  CloseHandle(file);
#else
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return stamp;
  stamp.Device = info.st_dev;
  stamp.Index = info.st_ino;
  stamp.WriteTime = (unsigned long long)info.st_mtim.tv_sec;
#endif
  return stamp;
}

// Sets the file's last write to a moment in 2001.
void SetPastWriteTime(const std::string &path) {
#ifdef _WIN32
  HANDLE file = CreateFileUtf8(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  // 2001-09-09 in 100 ns units since 1601.
  const unsigned long long past = (1000000000ull + 11644473600ull) * 10000000ull;
  FILETIME time = {(DWORD)past, (DWORD)(past >> 32)};
  ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
  CloseHandle(file);
#else
  struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), past, 0));
#endif
}

// An unchanged output is not written at all: its identity and time stamp
// stay, and no temporary file is made; a changed one replaces it.
TEST_F(SafeSaveTest, AnUnchangedSaveKeepsTheFileAndItsTimeStamp) {
  const std::string target = JoinPath(Folder, "bank.c");
  const std::string old(300000, 'b');
  Put(target, old);
  SetPastWriteTime(target);
  const FileStamp before = StampOf(target);
  ASSERT_NE(0u, before.WriteTime);
  char reason[ERROR_TEXT_CAPACITY];
  for (size_t piece : {size_t(4096), size_t(1 << 20)}) {
    PieceScript writer = {old, piece};
    int unchanged = 0;
    ASSERT_EQ(1, SaveFileIfChanged(target.c_str(), PieceWriter, &writer, reason, &unchanged)) << reason;
    EXPECT_EQ(1, unchanged) << piece;
    const FileStamp after = StampOf(target);
    EXPECT_EQ(before.Device, after.Device);
    EXPECT_EQ(before.Index, after.Index);
    EXPECT_EQ(before.WriteTime, after.WriteTime);
    EXPECT_EQ(std::vector<std::string>{"bank.c"}, ListFolder(Folder));
  }
  std::string changed = old;
  changed[250000] = 'c';
  PieceScript writer = {changed, 65536};
  int unchanged = -1;
  ASSERT_EQ(1, SaveFileIfChanged(target.c_str(), PieceWriter, &writer, reason, &unchanged)) << reason;
  EXPECT_EQ(0, unchanged);
  EXPECT_TRUE(changed == FileText(target));
  EXPECT_NE(before.WriteTime, StampOf(target).WriteTime);
  EXPECT_EQ(std::vector<std::string>{"bank.c"}, ListFolder(Folder));
}

#ifndef _WIN32
// The writer's own write fails with the system's error: a file size limit
// lets the first bytes through and refuses the rest.
TEST_F(SafeSaveTest, AWriteTheSystemRefusesGivesItsReason) {
  std::string target = JoinPath(Folder, "old.wav");
  Put(target, "old");
  struct rlimit saved;
  ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
  struct rlimit small = saved;
  small.rlim_cur = 20;
  void (*savedHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
  WriterScript big = {std::string(100, 'n'), 1, ""};
  char reason[ERROR_TEXT_CAPACITY];
  int result = SaveFileSafely(target.c_str(), ScriptedWriter, &big, reason);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, savedHandler);
  EXPECT_EQ(0, result);
  EXPECT_STREQ("File too large", reason);
  EXPECT_EQ("old", FileText(target));
  EXPECT_EQ(std::vector<std::string>{"old.wav"}, ListFolder(Folder));
}
#endif

TEST_F(SafeSaveTest, KeepsTheOldFilesPermissionsAndOwner) {
#ifdef _WIN32
  GTEST_SKIP() << "ReplaceFileA keeps a file's security on Windows; Wine keeps no Unix modes to check";
#else
  std::string target = JoinPath(Folder, "private.c");
  WriterScript writer = {"new", 1, ""};
  for (mode_t mode : {0600, 0640, 0755, 0444}) {
    Put(target, "old");
    ASSERT_EQ(0, chmod(target.c_str(), mode));
    ASSERT_EQ(1, SaveFileSafely(target.c_str(), ScriptedWriter, &writer, nullptr)) << std::oct << mode;
    struct stat info;
    ASSERT_EQ(0, stat(target.c_str(), &info));
    EXPECT_EQ(mode, info.st_mode & 07777) << std::oct << mode;
    EXPECT_EQ("new", FileText(target));
  }
  // A new file gets what any new file gets: 0666 less the umask.
  mode_t mask = umask(027);
  std::string fresh = JoinPath(Folder, "fresh.c");
  ASSERT_EQ(1, SaveFileSafely(fresh.c_str(), ScriptedWriter, &writer, nullptr));
  umask(mask);
  struct stat info;
  ASSERT_EQ(0, stat(fresh.c_str(), &info));
  EXPECT_EQ(0640u, info.st_mode & 07777);

  if (geteuid() != 0) GTEST_SKIP() << "only root can give the old file another owner to keep";
  ASSERT_EQ(0, chown(target.c_str(), 1234, 5678));
  ASSERT_EQ(1, SaveFileSafely(target.c_str(), ScriptedWriter, &writer, nullptr));
  ASSERT_EQ(0, stat(target.c_str(), &info));
  EXPECT_EQ(1234u, info.st_uid);
  EXPECT_EQ(5678u, info.st_gid);
#endif
}

TEST_F(SafeSaveTest, FollowsSymbolicLinksAndKeepsThem) {
#ifdef _WIN32
  GTEST_SKIP() << "a Windows program under Wine cannot make a link: SaveFaultTest.FollowsALink takes the one "
                  "with_save_faults.sh makes";
#else
  MakeFolder(JoinPath(Folder, "real"));
  std::string real = JoinPath(JoinPath(Folder, "real"), "sound.c");
  Put(real, "old");
  struct Link {
    const char *Name;
    std::string Points;  // what the link holds
  } links[] = {
      {"relative", "real/sound.c"},
      {"absolute", real},
      {"chained", "relative"},  // a link to a link
  };
  for (const Link &link : links)
    ASSERT_EQ(0, symlink(link.Points.c_str(), JoinPath(Folder, link.Name).c_str()));
  for (const Link &link : links) {
    std::string path = JoinPath(Folder, link.Name);
    WriterScript writer = {std::string("through ") + link.Name, 1, ""};
    ASSERT_EQ(1, SaveFileSafely(path.c_str(), ScriptedWriter, &writer, nullptr)) << link.Name;
    EXPECT_EQ(path, writer.SeenPath);  // the text names the link, as the user did
    EXPECT_EQ(writer.Bytes, FileText(real)) << link.Name;
    char held[512] = "";
    ASSERT_LT(0, readlink(path.c_str(), held, sizeof held - 1)) << link.Name << " is no longer a link";
    EXPECT_EQ(link.Points, held);
  }
  EXPECT_EQ(std::vector<std::string>{"sound.c"}, ListFolder(JoinPath(Folder, "real")));
  EXPECT_EQ((std::vector<std::string>{"absolute", "chained", "real", "relative"}), ListFolder(Folder));

  // A link to a file still to be made makes it; a loop of links is refused.
  ASSERT_EQ(0, symlink("real/later.c", JoinPath(Folder, "dangling").c_str()));
  WriterScript later = {"later", 1, ""};
  ASSERT_EQ(1, SaveFileSafely(JoinPath(Folder, "dangling").c_str(), ScriptedWriter, &later, nullptr));
  EXPECT_EQ("later", FileText(JoinPath(JoinPath(Folder, "real"), "later.c")));
  ASSERT_EQ(0, symlink("loop", JoinPath(Folder, "loop").c_str()));
  char reason[ERROR_TEXT_CAPACITY];
  EXPECT_EQ(0, SaveFileSafely(JoinPath(Folder, "loop").c_str(), ScriptedWriter, &later, reason));
  EXPECT_STREQ("Too many levels of symbolic links", reason);
  for (const char *name : {"real/sound.c", "real/later.c", "real"}) {
    RemoveFile(JoinPath(Folder, name));
    RemoveFolder(JoinPath(Folder, name));
  }
#endif
}

TEST_F(SafeSaveTest, WritesThroughADeviceOrAFifoWithoutReplacingIt) {
  WriterScript writer = {"through the device", 1, ""};
  char reason[ERROR_TEXT_CAPACITY];
#ifdef _WIN32
  // NUL, the null device, takes the bytes and stays what it is.
  EXPECT_EQ(1, SaveFileSafely("NUL", ScriptedWriter, &writer, reason)) << reason;
  EXPECT_EQ("NUL", writer.SeenPath);
  EXPECT_EQ(std::vector<std::string>{}, ListFolder(Folder));
#else
  // A FIFO: a reader gets the bytes, and it is a FIFO afterwards.
  std::string fifo = JoinPath(Folder, "out.fifo");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  std::string received;
  std::thread reader([&] {
    FILE *in = fopen(fifo.c_str(), "rb");
    if (!in) return;
    int c;
    while ((c = fgetc(in)) != EOF) received += (char)c;
    fclose(in);
  });
  EXPECT_EQ(1, SaveFileSafely(fifo.c_str(), ScriptedWriter, &writer, reason)) << reason;
  reader.join();
  EXPECT_EQ(writer.Bytes, received);
  struct stat info;
  ASSERT_EQ(0, lstat(fifo.c_str(), &info));
  EXPECT_TRUE(S_ISFIFO(info.st_mode));

  // A null device of the test's own (as root), never the system's.
  if (geteuid() != 0) GTEST_SKIP() << "only root can make a device node";
  std::string null = JoinPath(Folder, "null");
  ASSERT_EQ(0, mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)));
  EXPECT_EQ(1, SaveFileSafely(null.c_str(), ScriptedWriter, &writer, reason)) << reason;
  ASSERT_EQ(0, lstat(null.c_str(), &info));
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  EXPECT_EQ(makedev(1, 3), info.st_rdev);
  EXPECT_EQ((std::vector<std::string>{"null", "out.fifo"}), ListFolder(Folder));
#endif
}

TEST_F(SafeSaveTest, AFileHeldOpenWithoutSharingIsNotReplaced) {
#ifndef _WIN32
  GTEST_SKIP() << "Linux has no share modes: a file open elsewhere can always be replaced";
#else
  std::string target = JoinPath(Folder, "held.c");
  Put(target, "old");
  HANDLE held = CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  WriterScript writer = {"new", 1, ""};
  char reason[ERROR_TEXT_CAPACITY];
  int result = SaveFileSafely(target.c_str(), ScriptedWriter, &writer, reason);
  CloseHandle(held);
  EXPECT_EQ(0, result);
  EXPECT_NE('\0', reason[0]);
  EXPECT_EQ("", writer.SeenPath);  // refused before anything was written
  EXPECT_EQ("old", FileText(target));
  EXPECT_EQ(std::vector<std::string>{"held.c"}, ListFolder(Folder));

  // A read-only file is not replaced either.
  ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(0, SaveFileSafely(target.c_str(), ScriptedWriter, &writer, reason));
  EXPECT_EQ("", writer.SeenPath);
  SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ("old", FileText(target));
  EXPECT_EQ(std::vector<std::string>{"held.c"}, ListFolder(Folder));
#endif
}

TEST_F(SafeSaveTest, TellsOneFileUnderAnyNameFromAnother) {
  std::string file = JoinPath(Folder, "in.wav");
  std::string other = JoinPath(Folder, "other.wav");
  Put(file, "in");
  Put(other, "in");
  EXPECT_EQ(1, IsSameFile(file.c_str(), file.c_str()));
  EXPECT_EQ(1, IsSameFile(file.c_str(), JoinPath(JoinPath(Folder, "."), "in.wav").c_str()));
  EXPECT_EQ(0, IsSameFile(file.c_str(), other.c_str()));  // the same bytes, another file
  EXPECT_EQ(0, IsSameFile(file.c_str(), JoinPath(Folder, "missing.wav").c_str()));
#ifndef _WIN32
  ASSERT_EQ(0, symlink("in.wav", JoinPath(Folder, "link.wav").c_str()));
  ASSERT_EQ(0, link(file.c_str(), JoinPath(Folder, "hard.wav").c_str()));
  EXPECT_EQ(1, IsSameFile(file.c_str(), JoinPath(Folder, "link.wav").c_str()));
  EXPECT_EQ(1, IsSameFile(JoinPath(Folder, "hard.wav").c_str(), file.c_str()));
#endif
}

// Two outputs to be made are one file when they would be saved to one path,
// however it is spelt.
TEST_F(SafeSaveTest, TellsTwoNamesOfAFileToBeMadeFromTwoFiles) {
  const std::string y = JoinPath(Folder, "y.c");
  struct Case {
    std::string First, Second;
    int Same;
  };
  std::vector<Case> cases = {
      {y, JoinPath(JoinPath(Folder, "."), "y.c"), 1},
      {y, JoinPath(JoinPath(JoinPath(Folder, "sub"), ".."), "y.c"), 1},
      {y, JoinPath(Folder, "y.h"), 0},
      {y, JoinPath(JoinPath(Folder, "missing-folder"), "y.c"), 0},
#ifdef _WIN32
      {y, JoinPath(Folder, "Y.C"), 1},
      {y, Folder + "/y.c", 1},
#else
      {y, JoinPath(Folder, "Y.C"), 0},
      {y, JoinPath(JoinPath(Folder, "folder-link"), "y.c"), 1},
      {y, JoinPath(Folder, "to-y.c"), 1},  // a link to the file to be made
#endif
  };
  ASSERT_EQ(1, MakeFolder(JoinPath(Folder, "sub")));
#ifndef _WIN32
  ASSERT_EQ(0, symlink(".", JoinPath(Folder, "folder-link").c_str()));
  ASSERT_EQ(0, symlink("y.c", JoinPath(Folder, "to-y.c").c_str()));
#endif
  for (const Case &c : cases) {
    EXPECT_EQ(c.Same, IsSameSaveTarget(c.First.c_str(), c.Second.c_str())) << c.First << " " << c.Second;
    EXPECT_EQ(c.Same, IsSameSaveTarget(c.Second.c_str(), c.First.c_str())) << c.Second << " " << c.First;
  }
  EXPECT_EQ(0, FileExists(y));
  // Once there, the file itself decides.
  Put(y, "made");
  EXPECT_EQ(1, IsSameSaveTarget(y.c_str(), JoinPath(JoinPath(Folder, "."), "y.c").c_str()));
  EXPECT_EQ(0, IsSameSaveTarget(y.c_str(), JoinPath(Folder, "y.h").c_str()));
  RemoveFolder(JoinPath(Folder, "sub"));
}

// The faults with_save_faults.sh makes: a full file system, an immutable
// file, a link made from the shell.
class SaveFaultTest : public ::testing::Test {
 protected:
  // The fixture's path as this build sees it, or "" when it was not made.
  static std::string Fixture(const char *variable) {
    const char *path = getenv(variable);
    return path && *path ? HostPath(path) : "";
  }
};

const char kNotMade[] = " was not made: these tests run under with_save_faults.sh (as root for the full "
                        "disk and the immutable file), which says why it could not make it";

TEST_F(SaveFaultTest, AFullDiskLeavesTheOldFile) {
  std::string target = Fixture("QUENDREL_FULL_TARGET");
  if (target.empty()) GTEST_SKIP() << "QUENDREL_FULL_TARGET" << kNotMade;
  const std::string old = FileText(target);
  const std::vector<std::string> names = ListFolder(FolderOf(target));
  ASSERT_EQ((std::vector<std::string>{"filler", "old.bin"}), names);
  for (const std::string &path : {target, JoinPath(FolderOf(target), "new.bin")}) {
    WriterScript writer = {std::string(64 * 1024, 'n'), 1, ""};
    char reason[ERROR_TEXT_CAPACITY];
    EXPECT_EQ(0, SaveFileSafely(path.c_str(), ScriptedWriter, &writer, reason)) << path;
#ifdef _WIN32
    EXPECT_NE('\0', reason[0]);
#else
    EXPECT_STREQ("No space left on device", reason);
#endif
    EXPECT_EQ(old, FileText(target));
    EXPECT_EQ(names, ListFolder(FolderOf(target)));
  }
}

// A save that may be unchanged: the same bytes need no room and succeed on
// a full disk, the old file as it was; bytes that differ part way fail
// there with the system's reason, and leave nothing behind.
TEST_F(SaveFaultTest, AFullDiskTakesAnUnchangedSaveAndRefusesAChangedOne) {
  std::string target = Fixture("QUENDREL_FULL_TARGET");
  if (target.empty()) GTEST_SKIP() << "QUENDREL_FULL_TARGET" << kNotMade;
  const std::string old = FileText(target);
  const std::vector<std::string> names = ListFolder(FolderOf(target));
  char reason[ERROR_TEXT_CAPACITY];
  int unchanged = 0;
  PieceScript same = {old, 5};
  EXPECT_EQ(1, SaveFileIfChanged(target.c_str(), PieceWriter, &same, reason, &unchanged)) << reason;
  EXPECT_EQ(1, unchanged);
  PieceScript changed = {old.substr(0, 10) + std::string(64 * 1024, 'n'), 4096};
  EXPECT_EQ(0, SaveFileIfChanged(target.c_str(), PieceWriter, &changed, reason, &unchanged));
#ifdef _WIN32
  EXPECT_NE('\0', reason[0]);
#else
  EXPECT_STREQ("No space left on device", reason);
#endif
  EXPECT_EQ(old, FileText(target));
  EXPECT_EQ(names, ListFolder(FolderOf(target)));
}

TEST_F(SaveFaultTest, AnImmutableFileIsNotReplaced) {
  std::string target = Fixture("QUENDREL_IMMUTABLE_TARGET");
  if (target.empty()) GTEST_SKIP() << "QUENDREL_IMMUTABLE_TARGET" << kNotMade;
  const std::string old = FileText(target);
  WriterScript writer = {"new", 1, ""};
  char reason[ERROR_TEXT_CAPACITY];
  EXPECT_EQ(0, SaveFileSafely(target.c_str(), ScriptedWriter, &writer, reason));
#ifdef _WIN32
  EXPECT_NE('\0', reason[0]);
#else
  EXPECT_STREQ("Operation not permitted", reason);
#endif
  EXPECT_EQ(old, FileText(target));
  EXPECT_EQ(std::vector<std::string>{"old.bin"}, ListFolder(FolderOf(target)));
}

TEST_F(SaveFaultTest, FollowsALink) {
  std::string link = Fixture("QUENDREL_LINK");
  std::string real = Fixture("QUENDREL_LINKED_FILE");
  if (link.empty() || real.empty()) GTEST_SKIP() << "QUENDREL_LINK" << kNotMade;
  WriterScript writer = {"through the link", 1, ""};
  char reason[ERROR_TEXT_CAPACITY];
  ASSERT_EQ(1, SaveFileSafely(link.c_str(), ScriptedWriter, &writer, reason)) << reason;
  EXPECT_EQ("through the link", FileText(real));
  // Still one file under both names: the link was not replaced by a file.
  EXPECT_EQ(1, IsSameFile(link.c_str(), real.c_str()));
  EXPECT_EQ((std::vector<std::string>{"link.bin", "real.bin"}), ListFolder(FolderOf(real)));
}

}  // namespace
