/*
 * Checks how resources are found through an instance, whether it stands for a loaded shared
 * library or for a table built in memory. The test module is loaded once for the suite, and its
 * expected ids, names and texts repeat the tables in test_module.cpp, so the two change together.
 * The last test makes a table of its own and names it as the program's for a while, which it has
 * to undo before it ends.
 */
#include "platform/win/resources.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/testing/test_files.h"

namespace korv {
namespace {

class ResourcesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string path = (korv::testing::BinDir() / "libwin_test_module.so").string();
    // RTLD_NOW binds every function at once, so a module with an unresolved symbol fails here and
    // not in the middle of a test.
    library_ = dlopen(path.c_str(), RTLD_NOW);
    ASSERT_NE(library_, nullptr) << dlerror();
  }
  static HINSTANCE Module() { return InstanceForLibrary(library_); }
  static void* library_;
};
void* ResourcesTest::library_ = nullptr;

TEST_F(ResourcesTest, SameLibraryGivesSameInstanceWithItsTable) {
  HINSTANCE a = Module();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, InstanceForLibrary(library_));
  EXPECT_NE(ResourceTableOf(a), nullptr);
  EXPECT_EQ(LibraryHandleOf(a), library_);
  // The library's own code finds the same instance from one of its addresses.
  void* symbol = dlsym(library_, KORV_RESOURCE_TABLE_SYMBOL);
  EXPECT_EQ(InstanceOfAddress(symbol), a);
  // So does the program that knows where the library was loaded from.
  EXPECT_EQ(InstanceForLibraryPath((korv::testing::BinDir() / "libwin_test_module.so").c_str()), a);
  // A path whose library is not loaded gives null.
  EXPECT_EQ(InstanceForLibraryPath((korv::testing::BinDir() / "libnot_loaded.so").c_str()), nullptr);
}

TEST_F(ResourcesTest, LoadStringCopiesBytesAndTruncates) {
  struct Case {
    unsigned id;
    int size;
    const char* expected;
    int length;
  } cases[] = {
      {100, 260, "Zoom in", 7},
      {100, 5, "Zoom", 4},                       // cut to size - 1 with the terminator
      {30200, 260, "Angle \xB0 and area mm\xB2", 20},  // Windows-1252 bytes kept
      {1005, 260, "", 0},                        // missing: empty text, not an error
      {100, 1, "", 0},
  };
  for (const Case& c : cases) {
    char buffer[260];
    // The fill leaves no zero in the buffer, so the terminator found below was written by
    // LoadString, even for the missing id 1005 and for size 1.
    std::memset(buffer, 'x', sizeof buffer);
    // The result counts bytes without the terminator: size 5 leaves room for the four of "Zoom",
    // so 4.
    EXPECT_EQ(LoadString(Module(), c.id, buffer, c.size), c.length) << c.id << "/" << c.size;
    EXPECT_STREQ(buffer, c.expected) << c.id << "/" << c.size;
  }
  EXPECT_EQ(LoadString(Module(), 100, nullptr, 10), 0);
  EXPECT_EQ(LoadStringBytes(Module(), 30300), "DXF Files (*.dxf)|*.dxf|All Files (*.*)|*.*|");
  EXPECT_EQ(LoadStringBytes(nullptr, 100), "");
}

TEST_F(ResourcesTest, NamesMatchWithoutCaseAndNumbersByHash) {
  EXPECT_NE(FindDialogTemplate(Module(), "calcdlg"), nullptr);
  EXPECT_EQ(FindDialogTemplate(Module(), "CALCDLG")->controlCount, 8u);
  EXPECT_EQ(FindDialogTemplate(Module(), "NOSUCH"), nullptr);
  EXPECT_NE(FindDialogTemplate(Module(), 7), nullptr);
  // A text of # and digits is read as the number, and reaches the same entry.
  EXPECT_EQ(FindDialogTemplate(Module(), "#7"), FindDialogTemplate(Module(), 7));
  EXPECT_EQ(FindDialogTemplate(Module(), 8), nullptr);
  EXPECT_NE(FindMenuTemplate(Module(), "FLOATINGMENU"), nullptr);
  EXPECT_NE(FindAcceleratorTable(Module(), "kvlite"), nullptr);
  // The two hot spot values differ, so swapped coordinates would fail.
  const CursorResource* cursor = FindCursorResource(Module(), "Bullseye");
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->hotX, 15);
  EXPECT_EQ(cursor->hotY, 16);
  EXPECT_NE(FindBitmapResource(Module(), "new1"), nullptr);
  EXPECT_NE(FindIconResource(Module(), 115), nullptr);
  EXPECT_EQ(FindIconResource(Module(), "115"), nullptr);  // a plain text is a name, not a number
  EXPECT_EQ(FindIconResource(nullptr, "DESNICON"), nullptr);
}

TEST_F(ResourcesTest, RegisteredTableAndLibraryWithoutTable) {
  static const StringEntry strings[] = {{1, "one"}};
  // The braces zero the kinds of resource that are not set below.
  ResourceTable table{};
  table.strings = strings;
  table.stringCount = 1;
  HINSTANCE instance = CreateResourceInstance(&table, "inline");
  EXPECT_EQ(LoadStringBytes(instance, 1), "one");
  EXPECT_EQ(LibraryHandleOf(instance), nullptr);
  ReleaseResourceInstance(instance);
  // The program itself exports no table here: lookups find nothing, until
  // the program names its table.
  EXPECT_EQ(FindDialogTemplate(GetModuleHandle(nullptr), "CALCDLG"), nullptr);
  SetProgramResourceTable(&table);
  EXPECT_EQ(LoadStringBytes(GetModuleHandle(nullptr), 1), "one");
  // The table is a local, so it is withdrawn before it goes out of scope.
  SetProgramResourceTable(nullptr);
}

}  // namespace
}  // namespace korv
