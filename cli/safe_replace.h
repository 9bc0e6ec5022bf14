// Writing a file so that nothing partial is ever left at its path: the new
// file is written whole into a fresh folder beside the target, under the
// target's own file name (so a writer that records the name of the file it
// writes records the right one), and then renamed over the target.
#ifndef QUENDREL_CLI_SAFE_REPLACE_H
#define QUENDREL_CLI_SAFE_REPLACE_H

#define SAFE_REPLACE_ERROR_CAPACITY 256

// Writes the file at path; 1 when the whole file was written.
typedef int (*FileWriter)(const char *path, void *context);

// 1 when the target now holds the file the writer wrote. 0 when something
// failed: then the target is as it was, the temporary file and folder are
// gone, and the error text (SAFE_REPLACE_ERROR_CAPACITY characters) says
// what failed.
int ReplaceFileSafely(const char *target, FileWriter writer, void *context, char *error);

#endif
