/*
 * Checks how a configured plug-in name becomes a library file name, and how that library is
 * loaded, searched for functions and freed. The load cases use a real test plug-in, which must
 * stand in the install folder as libtestplug.so. Each successful load needs its own free, and a
 * function pointer taken from the plug-in may be called only until the last one.
 */
#include "platform/module/module.h"

#include <gtest/gtest.h>

#include "platform/testing/test_files.h"

namespace korv {
namespace {

// An accepted name is put in lower case, loses a .dll ending and goes between "lib" and ".so":
// "Gulvane.Dll" gives "libgulvane.so". A separator, colon, blank or further dot refuses it.
TEST(ModuleFileNameTest, ConfiguredNamesBecomeLibraryFileNames) {
  struct Case {
    const char* configured;
    const char* file;  // null: refused
  } cases[] = {
      {"KELVANE.DLL", "libkelvane.so"},
      {"Gulvane.Dll", "libgulvane.so"},
      {"Ostrel.DLL", "libostrel.so"},
      {"brakmun", "libbrakmun.so"},
      {"TESTPLUG.DLL", "libtestplug.so"},
      {"c:\\Vendrake\\Kelvane.dll", nullptr},
      {"plugins/Gulvane.dll", nullptr},
      {"/usr/lib/libc.so.6", nullptr},
      {"..dll", nullptr},
      {"..", nullptr},
      {"a..b.dll", nullptr},
      {"", nullptr},
      {".dll", nullptr},
      {"Gul vane.dll", nullptr},
      {"c:Kelvane.dll", nullptr},
      {"libkelvane.so", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.configured);
    std::string error;
    std::optional<std::string> file = ModuleFileName(c.configured, &error);
    if (c.file) {
      // Stops the test here on a refusal, since the next line dereferences the optional.
      ASSERT_TRUE(file.has_value()) << error;
      EXPECT_EQ(*file, c.file);
    } else {
      EXPECT_FALSE(file.has_value());
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST(LoadLibraryTest, LoadsATestPlugInFromTheInstallFolderByItsConfiguredName) {
  EXPECT_EQ(InstallFolder(), std::filesystem::canonical(testing::BinDir()));
  std::string error;
  ModuleHandle plug = LoadLibrary("TESTPLUG.DLL", &error);
  ASSERT_NE(plug, nullptr) << error;
  EXPECT_EQ(ModulePath(plug), InstallFolder() / "libtestplug.so");

  auto add = reinterpret_cast<int (*)(int, int)>(GetProcAddress(plug, "TestPlugAdd"));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(40, 2), 42);
  EXPECT_EQ(GetProcAddress(plug, "InstallDimMenu"), nullptr) << "an export the library lacks";

  // Loaded twice, it is one library, still there after the first free.
  ModuleHandle again = LoadLibrary("testplug.dll", &error);
  EXPECT_EQ(again, plug);
  auto loads = reinterpret_cast<int (*)()>(GetProcAddress(plug, "TestPlugLoads"));
  ASSERT_NE(loads, nullptr);
  EXPECT_EQ(loads(), 1);
  EXPECT_TRUE(FreeLibrary(again));
  // Two loads less one free leave the library mapped, so the pointer taken earlier can still be
  // called.
  EXPECT_EQ(add(1, 1), 2);
  EXPECT_TRUE(FreeLibrary(plug));
  EXPECT_FALSE(FreeLibrary(plug)) << "freed as often as it was loaded";
  EXPECT_EQ(GetProcAddress(plug, "TestPlugAdd"), nullptr);
}

TEST(LoadLibraryTest, RefusesNamesWithAFolderAndReportsMissingLibraries) {
  const char* refused[] = {"../bin/TESTPLUG.DLL", "bin/TESTPLUG.DLL", ".\\TESTPLUG.DLL", "/tmp/libtestplug.so"};
  for (const char* name : refused) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_EQ(LoadLibrary(name, &error), nullptr);
    // The word tells this refusal from a missing library, whose error names the file sought.
    EXPECT_NE(error.find("folder"), std::string::npos) << error;
  }
  std::string error;
  EXPECT_EQ(LoadLibrary("Nowhere.Dll", &error), nullptr) << "no such library is delivered";
  EXPECT_NE(error.find("libnowhere.so"), std::string::npos) << error;
  EXPECT_FALSE(FreeLibrary(nullptr));
  EXPECT_EQ(GetProcAddress(nullptr, "TestPlugAdd"), nullptr);
}

}  // namespace
}  // namespace korv
