// Replacing a file through a temporary folder: the writer sees the target's
// name, and a failure leaves the target and its folder as they were.
#include "safe_replace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_test_files.h"

namespace {

// What the test writer does and saw.
struct WriterScript {
  std::string Contents;  // written to the path it is given
  int Result;            // returned after writing
  std::string SeenPath;  // the path it was given
};

int ScriptedWriter(const char *path, void *context) {
  WriterScript *script = (WriterScript *)context;
  script->SeenPath = path;
  WriteBytes(path, script->Contents);
  return script->Result;
}

std::string LastComponent(const std::string &path) { return path.substr(path.find_last_of("/\\") + 1); }
std::string FolderOf(const std::string &path) { return path.substr(0, path.find_last_of("/\\")); }

TEST(SafeReplaceTest, ReplacesTheTargetWithAFileOfTheSameName) {
  std::string folder = MakeScratchFolder();
  std::string target = JoinPath(folder, "sound data.c");
  WriteBytes(target, "old");
  WriterScript script = {"new", 1, ""};
  char error[SAFE_REPLACE_ERROR_CAPACITY];
  ASSERT_EQ(1, ReplaceFileSafely(target.c_str(), ScriptedWriter, &script, error)) << error;
  EXPECT_EQ("new", ReadBytes(target));
  EXPECT_EQ("sound data.c", LastComponent(script.SeenPath));
  EXPECT_EQ(folder, FolderOf(FolderOf(script.SeenPath)));  // a folder beside the target
  EXPECT_EQ(std::vector<std::string>{"sound data.c"}, ListFolder(folder));
  RemoveScratchFolder(folder);
}

TEST(SafeReplaceTest, FailuresLeaveTheTargetUntouched) {
  std::string folder = MakeScratchFolder();
  std::string target = JoinPath(folder, "out.c");
  char error[SAFE_REPLACE_ERROR_CAPACITY];

  // The writer fails half way: the old file stays, the partial one goes.
  WriteBytes(target, "old");
  WriterScript partial = {"half", 0, ""};
  EXPECT_EQ(0, ReplaceFileSafely(target.c_str(), ScriptedWriter, &partial, error));
  EXPECT_STREQ("could not write the file", error);
  EXPECT_EQ("old", ReadBytes(target));
  EXPECT_EQ(std::vector<std::string>{"out.c"}, ListFolder(folder));

  // The same with no file there before: none afterwards.
  std::string fresh = JoinPath(folder, "fresh.c");
  EXPECT_EQ(0, ReplaceFileSafely(fresh.c_str(), ScriptedWriter, &partial, error));
  EXPECT_EQ("<missing>", ReadBytes(fresh));

  // A folder that does not exist: nothing to write into.
  std::string nowhere = JoinPath(JoinPath(folder, "no such folder"), "out.c");
  WriterScript whole = {"new", 1, ""};
  EXPECT_EQ(0, ReplaceFileSafely(nowhere.c_str(), ScriptedWriter, &whole, error));
  EXPECT_EQ(0, std::string(error).find("cannot create a temporary folder beside the file: ")) << error;
  EXPECT_EQ("", whole.SeenPath);

  // A name that leaves no room for the temporary folder in a path the
  // writers can take.
  std::string longName = JoinPath(folder, std::string(250, 'n') + ".c");
  EXPECT_EQ(0, ReplaceFileSafely(longName.c_str(), ScriptedWriter, &whole, error));
  EXPECT_STREQ("the path is too long", error);

  // A target that is a folder, or names none.
  EXPECT_EQ(0, ReplaceFileSafely(folder.c_str(), ScriptedWriter, &whole, error));
  EXPECT_STREQ("is a folder, not a file", error);
  EXPECT_EQ(0, ReplaceFileSafely(JoinPath(folder, "").c_str(), ScriptedWriter, &whole, error));
  EXPECT_STREQ("is a folder, not a file", error);
  EXPECT_EQ("", whole.SeenPath);
  EXPECT_EQ(std::vector<std::string>{"out.c"}, ListFolder(folder));
  RemoveScratchFolder(folder);
}

}  // namespace
