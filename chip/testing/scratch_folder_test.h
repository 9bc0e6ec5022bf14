// Tests only: a fixture whose every test has a folder of its own under the
// system's temporary folder, named for the process and the test, for the C
// files, objects and firmware it builds. A test that failed leaves its folder
// behind, to look at what it built.
#ifndef QUENDREL_CHIP_TESTING_SCRATCH_FOLDER_TEST_H
#define QUENDREL_CHIP_TESTING_SCRATCH_FOLDER_TEST_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

class ScratchFolderTest : public ::testing::Test {
 protected:
  // The folder's name starts with prefix.
  explicit ScratchFolderTest(const char *prefix) : Prefix(prefix) {}

  void SetUp() override {
    Folder = (std::filesystem::temp_directory_path() /
              (Prefix + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                 .string();
    std::filesystem::create_directories(Folder);
  }
  void TearDown() override {
    std::error_code ignored;
    if (!HasFailure()) std::filesystem::remove_all(Folder, ignored);
  }

  std::string Folder;

 private:
  std::string Prefix;
};

#endif
