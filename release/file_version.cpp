// Tests only: prints the version block of a program as Explorer's Properties
// show it, so that the release test can compare it with what ships.
//
//   file_version PATH
//
// Prints the fixed part (the file and product versions, flags, OS, type) and
// then, from the first translation's string table, one "Name=Value" line per
// standard name ("Name missing" when it is absent). Exit code 0, 1 when the
// file has no version block, 2 for a usage error.
#include <windows.h>

#include <stdio.h>

namespace {

struct Translation {
  WORD Language;
  WORD CodePage;
};

void PrintVersion(const char *label, DWORD high, DWORD low) {
  printf("%s %u.%u.%u.%u\n", label, (unsigned)HIWORD(high), (unsigned)LOWORD(high), (unsigned)HIWORD(low),
         (unsigned)LOWORD(low));
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: file_version PATH\n");
    return 2;
  }
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(argv[1], &ignored);
  if (size == 0) {
    fprintf(stderr, "file_version: %s has no version block (error %lu)\n", argv[1], GetLastError());
    return 1;
  }
  static char block[1 << 16];
  if (size > sizeof block || !GetFileVersionInfoA(argv[1], 0, size, block)) {
    fprintf(stderr, "file_version: could not read the version block of %s\n", argv[1]);
    return 1;
  }

  VS_FIXEDFILEINFO *fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block, "\\", (void **)&fixed, &length) || length < sizeof *fixed ||
      fixed->dwSignature != VS_FFI_SIGNATURE) {
    fprintf(stderr, "file_version: %s has no fixed file information\n", argv[1]);
    return 1;
  }
  PrintVersion("FILEVERSION", fixed->dwFileVersionMS, fixed->dwFileVersionLS);
  PrintVersion("PRODUCTVERSION", fixed->dwProductVersionMS, fixed->dwProductVersionLS);
  printf("FILEFLAGS 0x%lx\n", fixed->dwFileFlags & fixed->dwFileFlagsMask);
  printf("FILEOS 0x%lx\n", fixed->dwFileOS);
  printf("FILETYPE 0x%lx\n", fixed->dwFileType);

  Translation *translations = nullptr;
  if (!VerQueryValueA(block, "\\VarFileInfo\\Translation", (void **)&translations, &length) ||
      length < sizeof *translations) {
    printf("Translation missing\n");
    return 0;
  }
  printf("Translation %04x %u\n", translations->Language, (unsigned)translations->CodePage);
  static const char *const names[] = {"CompanyName",    "FileDescription",  "FileVersion", "InternalName",
                                      "LegalCopyright", "OriginalFilename", "ProductName", "ProductVersion"};
  for (const char *name : names) {
    char query[128];
    snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\%s", translations->Language,
             (unsigned)translations->CodePage, name);
    char *value = nullptr;
    if (VerQueryValueA(block, query, (void **)&value, &length) && value)
      printf("%s=%s\n", name, value);
    else
      printf("%s missing\n", name);
  }
  return 0;
}
