// quendrel-cli stopped from outside: an interrupted save leaves neither a
// changed target nor its temporary file, and a mapped input that another
// program cuts short ends the run with a message instead of a crash.
#include "process_guards.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <string>
#include <vector>

#include "cli_scratch_test.h"
#include "cli_test_files.h"
#include "guarded_views.h"
#include "input_image.h"
#include "safe_save.h"
#include "wav_test_files.h"

namespace {

class ProcessGuardsTest : public CliScratchTest {};

// Writes half the file, then is interrupted the way the test asks.
struct InterruptedWrite {
  bool Signal;                     // raise SIGTERM (Linux), else call the handler's routine
  std::vector<std::string> Seen;   // the folder as it was at the interruption
  std::string Folder;
};

int WriteThenInterrupt(HANDLE file, LPCSTR, void *context) {
  InterruptedWrite *write = (InterruptedWrite *)context;
  DWORD written = 0;
  if (!WriteFile(file, "new contents, first half", 24, &written, nullptr)) return 0;
  write->Seen = ListFolder(write->Folder);
#ifndef _WIN32
  if (write->Signal) raise(SIGTERM);
#endif
  RemovePendingSaveFiles();
  return WriteFile(file, " and second half", 16, &written, nullptr);
}

// A temporary file left behind says whose it was: the target's name, the
// program's, six characters and .tmp.
bool IsTempNameOf(const std::string &name, const std::string &target) {
  const std::string stem = target + ".quendrel-";
  if (name.size() != stem.size() + 10 || name.compare(0, stem.size(), stem) != 0) return false;
  for (size_t i = stem.size(); i < stem.size() + 6; ++i)
    if (!isalnum((unsigned char)name[i])) return false;
  return name.compare(stem.size() + 6, 4, ".tmp") == 0;
}

// What the console handler does on Windows and the signal handler on Linux:
// the save under way loses its temporary file, and the target keeps its old
// bytes.
TEST_F(ProcessGuardsTest, AnInterruptedSaveLeavesTheTargetAndNoTemporaryFile) {
  const std::string target = JoinPath(Folder, "out.c");
  WriteBytes(target, "old contents");
  InterruptedWrite write;
  write.Signal = false;
  write.Folder = Folder;
  char reason[ERROR_TEXT_CAPACITY];
  EXPECT_EQ(0, SaveFileSafely(target.c_str(), WriteThenInterrupt, &write, reason));
  ASSERT_EQ(2u, write.Seen.size());
  EXPECT_EQ("out.c", write.Seen[0]);
  EXPECT_TRUE(IsTempNameOf(write.Seen[1], "out.c")) << write.Seen[1];
  EXPECT_EQ("old contents", ReadBytes(target));
  EXPECT_EQ(std::vector<std::string>{"out.c"}, ListFolder(Folder));
}

#ifndef _WIN32
// The body of the death test: never returns, as the signal ends it.
void SaveInterruptedBySignal(const std::string &target, const std::string &folder) {
  GuardInterruptedSaves();
  InterruptedWrite write;
  write.Signal = true;
  write.Folder = folder;
  SaveFileSafely(target.c_str(), WriteThenInterrupt, &write, nullptr);
  _exit(0);
}

TEST_F(ProcessGuardsTest, SigtermDuringASaveRemovesItsTemporaryFileAndEndsTheProgram) {
  const std::string target = JoinPath(Folder, "out.c");
  WriteBytes(target, "old contents");
  EXPECT_EXIT(SaveInterruptedBySignal(target, Folder), ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ("old contents", ReadBytes(target));
  EXPECT_EQ(std::vector<std::string>{"out.c"}, ListFolder(Folder));
}

void HangUpWhileIgnored() {
  signal(SIGHUP, SIG_IGN);
  GuardInterruptedSaves();
  raise(SIGHUP);
  _exit(3);
}

TEST_F(ProcessGuardsTest, AnIgnoredHangupStaysIgnored) {
  EXPECT_EXIT(HangUpWhileIgnored(), ::testing::ExitedWithCode(3), "");
}
#endif

// Maps the input, cuts it short and reads it all: never returns. On Windows
// the fault is raised as the system gives it (code).
void ReadInputCutShort(const std::string &path, unsigned long code) {
  InputImage image;
  char reason[ERROR_TEXT_CAPACITY];
  if (!OpenInputImage(path.c_str(), &image, reason) || !image.View) _exit(5);
#ifdef _WIN32
  // Windows does not let a mapped file be cut short: the in-page error that
  // a vanished network file or medium gives, and the read access violation
  // that Wine gives for a Linux file cut short, are raised here.
  ULONG_PTR details[3] = {0, (ULONG_PTR)(image.Bytes + 700000), 0xC000000Eu};
  RaiseException(code, 0, 3, details);
#else
  (void)code;
  if (truncate(path.c_str(), 0) != 0) _exit(6);
#endif
  volatile unsigned sum = 0;
  for (DWORD i = 0; i < image.Length; i += 4096) sum = sum + image.Bytes[i];
  _exit(7);
}

#ifndef _WIN32
int WriteImage(HANDLE file, LPCSTR, void *image) {
  const InputImage *input = (const InputImage *)image;
  DWORD written = 0;
  return WriteFile(file, input->Bytes, input->Length, &written, nullptr);
}

// Maps the input, cuts it short and saves its bytes as they lie (as an
// identity mix is written): never returns. The kernel reads the view for
// write(), which gives EFAULT where a read of it would fault.
void SaveInputCutShort(const std::string &path, const std::string &output) {
  InputImage image;
  char reason[ERROR_TEXT_CAPACITY];
  if (!OpenInputImage(path.c_str(), &image, reason) || !image.View) _exit(5);
  if (truncate(path.c_str(), 0) != 0) _exit(6);
  SaveFileSafely(output.c_str(), WriteImage, &image, nullptr);
  _exit(7);
}
#endif

#ifdef _WIN32
// Where a fault the guard left alone ends up: the process's last handler.
LONG WINAPI ExitNine(EXCEPTION_POINTERS *) {
  ExitProcess(9);
  return EXCEPTION_CONTINUE_SEARCH;
}
#endif

// A fault of memory that is not the input's, with the input guarded.
// On Windows, write is 0 for an in-page error of other memory, 1 for a write
// into the view (a fault of the program's own).
void FaultElsewhere(const std::string &path, int write) {
  InputImage image;
  char reason[ERROR_TEXT_CAPACITY];
  if (!OpenInputImage(path.c_str(), &image, reason)) _exit(5);
#ifdef _WIN32
  SetUnhandledExceptionFilter(ExitNine);
  static char elsewhere[16];
  ULONG_PTR details[3] = {(ULONG_PTR)write, write ? (ULONG_PTR)(image.Bytes + 10) : (ULONG_PTR)elsewhere,
                          0xC000000Eu};
  RaiseException(write ? EXCEPTION_ACCESS_VIOLATION : EXCEPTION_IN_PAGE_ERROR, 0, write ? 2 : 3, details);
#else
  (void)write;
  raise(SIGBUS);
#endif
  _exit(0);
}

// The input cut short by another program after it was mapped: reading its
// pages faults, and the guard turns that into exit 1 and a message.
TEST_F(ProcessGuardsTest, AMappedInputCutShortEndsWithAMessage) {
  const std::string path = JoinPath(Folder, "in.wav");
  WriteBytes(path, PcmWave(1, 8000, 8, std::string(1 << 20, '\x40')));
  // The Windows build's child makes a scratch folder of its own.
  const std::string expected = "^quendrel-cli: .*in\\.wav: the input file changed while it was read";
#ifdef _WIN32
  const unsigned long codes[] = {EXCEPTION_IN_PAGE_ERROR, EXCEPTION_ACCESS_VIOLATION};
#else
  const unsigned long codes[] = {0};
#endif
  for (unsigned long code : codes)
    EXPECT_EXIT(ReadInputCutShort(path, code), ::testing::ExitedWithCode(1), expected) << code;
#ifndef _WIN32
  WriteBytes(path, PcmWave(1, 8000, 8, std::string(1 << 20, '\x40')));
  const std::string output = JoinPath(Folder, "out.wav");
  EXPECT_EXIT(SaveInputCutShort(path, output), ::testing::ExitedWithCode(1), expected);
  EXPECT_FALSE(FileExists(output));
#endif
}

// Faults of other memory are not taken for a changed input.
TEST_F(ProcessGuardsTest, OtherFaultsAreLeftToTheSystem) {
  const std::string path = JoinPath(Folder, "in.wav");
  WriteBytes(path, PcmWave(1, 8000, 8, std::string(1 << 16, '\x40')));
#ifdef _WIN32
  EXPECT_EXIT(FaultElsewhere(path, 0), ::testing::ExitedWithCode(9), "");
  EXPECT_EXIT(FaultElsewhere(path, 1), ::testing::ExitedWithCode(9), "");
#else
  EXPECT_EXIT(FaultElsewhere(path, 0), ::testing::KilledBySignal(SIGBUS), "");
#endif
}

// The bank's threads guard views of their own at once: a fault is told by
// the view it falls in, and a view taken off leaves the others guarded.
TEST(GuardedViewsTest, EachViewKeepsItsOwnText) {
  static char first[64], second[64];
  ASSERT_TRUE(AddGuardedView(first, sizeof first, "one.wav", "\n"));
  ASSERT_TRUE(AddGuardedView(second, sizeof second, "two.wav", "\n"));
  size_t length = 0;
  const char *text = GuardedViewText(second + 63, &length);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text, length), "quendrel-cli: two.wav: " CLI_INPUT_CHANGED_TEXT "\n");
  RemoveGuardedView(second);
  EXPECT_EQ(GuardedViewText(second, &length), nullptr);
  text = GuardedViewText(first, &length);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text, length), "quendrel-cli: one.wav: " CLI_INPUT_CHANGED_TEXT "\n");
  RemoveGuardedView(first);
  EXPECT_EQ(GuardedViewText(first, &length), nullptr);
  // Every slot taken: one more view is read unguarded, and says so.
  std::vector<char> views(GUARDED_VIEW_SLOTS + 1);
  for (int i = 0; i < GUARDED_VIEW_SLOTS; ++i) EXPECT_TRUE(AddGuardedView(&views[i], 1, "x.wav", "\n"));
  EXPECT_FALSE(AddGuardedView(&views[GUARDED_VIEW_SLOTS], 1, "x.wav", "\n"));
  for (int i = 0; i < GUARDED_VIEW_SLOTS; ++i) RemoveGuardedView(&views[i]);
}

}  // namespace
