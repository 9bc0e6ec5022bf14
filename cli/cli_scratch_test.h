// The fixture of the command-line tests that work in a scratch folder of
// their own: made before each test, removed with its files after it.
#ifndef QUENDREL_CLI_CLI_SCRATCH_TEST_H
#define QUENDREL_CLI_CLI_SCRATCH_TEST_H

#include <gtest/gtest.h>

#include <string>

#include "cli_test_files.h"
#include "wav_test_files.h"

class CliScratchTest : public ::testing::Test {
 protected:
  void SetUp() override { Folder = MakeScratchFolder(); }
  void TearDown() override { RemoveScratchFolder(Folder); }
  // Writes a file into the scratch folder and returns its path.
  std::string Put(const std::string &name, const std::string &bytes) {
    std::string path = JoinPath(Folder, name);
    WriteBytes(path, bytes);
    return path;
  }
  std::string Folder;
};

#endif
