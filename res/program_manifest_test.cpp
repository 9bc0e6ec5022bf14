// The manifest of both built programs, read as Windows reads it: the
// resource is there, the loader takes it as an activation context, the
// context's settings say what the programs ask for (DPI awareness with its
// fallbacks, long paths) and it brings common controls 6.
#include <windows.h>

#include <string>

#include "gtest/gtest.h"

namespace {

const char *const kPrograms[] = {QUENDREL_GUI_PATH, QUENDREL_CLI_PATH};

// The manifest resource's text, empty when the program has none.
std::string ManifestText(const char *program) {
  std::string text;
  HMODULE module = LoadLibraryExA(program, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return text;
  HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  HGLOBAL loaded = resource != nullptr ? LoadResource(module, resource) : nullptr;
  const char *bytes = loaded != nullptr ? (const char *)LockResource(loaded) : nullptr;
  if (bytes != nullptr) text.assign(bytes, SizeofResource(module, resource));
  FreeLibrary(module);
  return text;
}

// The program's manifest as an activation context, INVALID_HANDLE_VALUE when
// the loader refuses it.
HANDLE ProgramContext(const char *program) {
  ACTCTXA context = {};
  context.cbSize = sizeof context;
  context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  context.lpSource = program;
  context.lpResourceName = MAKEINTRESOURCEA(1);
  return CreateActCtxA(&context);
}

typedef BOOL(WINAPI *QueryActCtxSettingsProc)(DWORD flags, HANDLE context, const WCHAR *space,
                                               const WCHAR *name, WCHAR *buffer, SIZE_T size,
                                               SIZE_T *written);

// A windowsSettings value of the context, as Windows looks it up; "(none)"
// when it is not set.
std::wstring Setting(HANDLE context, const wchar_t *space, const wchar_t *name) {
  auto query = (QueryActCtxSettingsProc)(void *)GetProcAddress(GetModuleHandleA("kernel32.dll"),
                                                               "QueryActCtxSettingsW");
  if (query == nullptr) return L"(no QueryActCtxSettingsW)";
  WCHAR value[128] = {};
  SIZE_T written = 0;
  if (!query(0, context, space, name, value, 128, &written)) return L"(none)";
  return value;
}

// The file of the common controls that LoadLibrary gives in the context,
// lower case: common controls 6 is the side-by-side assembly's, under winsxs.
std::string CommonControlsFile(HANDLE context) {
  ULONG_PTR cookie = 0;
  if (!ActivateActCtx(context, &cookie)) return "(not activated)";
  char file[MAX_PATH] = "(not loaded)";
  HMODULE controls = LoadLibraryA("comctl32.dll");
  if (controls != nullptr) {
    GetModuleFileNameA(controls, file, sizeof file);
    FreeLibrary(controls);
  }
  DeactivateActCtx(0, cookie);
  CharLowerA(file);
  return file;
}

TEST(ProgramManifest, EachProgramCarriesItsManifest) {
  for (const char *program : kPrograms) {
    SCOPED_TRACE(program);
    std::string text = ManifestText(program);
    ASSERT_FALSE(text.empty()) << "no manifest resource";
    EXPECT_NE(text.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
              std::string::npos);
    // Windows 10 and 11, 8.1, 8, 7 and Vista.
    for (const char *id : {"8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a", "1f676c76-80e1-4239-95bb-83d0f6d0da78",
                           "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38", "35138b9a-5d96-4fbd-8e2d-a2440225f93a",
                           "e2011457-1546-43c5-a5fe-008deee3d3f0"})
      EXPECT_NE(text.find(std::string("<supportedOS Id=\"{") + id + "}\"/>"), std::string::npos) << id;
  }
}

TEST(ProgramManifest, WindowsReadsItsSettings) {
  const wchar_t *const k2005 = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";
  const wchar_t *const k2016 = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";
  for (const char *program : kPrograms) {
    SCOPED_TRACE(program);
    HANDLE context = ProgramContext(program);
    ASSERT_NE(context, INVALID_HANDLE_VALUE) << "the loader refuses the manifest, error " << GetLastError();
    // Per monitor v2, else v1; before Windows 10, per monitor on 8.1 and the
    // system's DPI before it.
    EXPECT_EQ(Setting(context, k2016, L"dpiAwareness"), L"PerMonitorV2, PerMonitor");
    EXPECT_EQ(Setting(context, k2005, L"dpiAware"), L"true/pm");
    EXPECT_EQ(Setting(context, k2016, L"longPathAware"), L"true");
    EXPECT_NE(CommonControlsFile(context).find("\\winsxs\\x86_microsoft.windows.common-controls_6595b64144ccf1df_6.0."),
              std::string::npos)
        << CommonControlsFile(context);
    ReleaseActCtx(context);
  }
}

}  // namespace
