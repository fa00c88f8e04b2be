/*
 * Looks up bitmaps, cursors, icons, strings and accelerators through resource instances made from
 * the kelvane and ostrel tables, the way a program would ask for them. The PicturesTest fixture
 * creates the two instances before a test and releases them after it. Picture tests check the
 * recorded size and then let the picture paint itself into a buffer. The accelerator test goes
 * further: it sends key messages to a real window, whose procedure notes the commands in the
 * shared list received, which has to be cleared before the next key.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text/ansi_case.h"
#include "platform/win/menu.h"
#include "platform/win/resources.h"
#include "platform/win/window.h"
#include "resources/kelvane/tables/kelvane_tables.h"
#include "resources/ostrel/ostrel_tables.h"

namespace korv {
namespace {

// "NEW1-2 SAVE1-3" -> NEW1 NEW2 SAVE1 SAVE2 SAVE3.
std::vector<std::string> Expand(const std::string& families) {
  std::vector<std::string> names;
  std::istringstream in(families);
  std::string word;
  while (in >> word) {
    size_t dash = word.find('-');
    if (dash == std::string::npos) {
      names.push_back(word);
      continue;
    }
    // The range runs over the single characters on either side of the dash. In "SAVE1-3" the dash
    // is at 5, the stem is the first 4 characters, "SAVE", and c goes from '1' to '3'. Numbers of
    // two digits cannot be written this way.
    std::string stem = word.substr(0, dash - 1);
    for (char c = word[dash - 1]; c <= word[dash + 1]; ++c) names.push_back(stem + c);
  }
  return names;
}

// Mixed case, as the programs ask for "Bullseye" and "XCur".
std::string MixedCase(const std::string& name) {
  std::string out = name;
  // Lowers the characters at odd positions, so "OPEN1" becomes "OpEn1". Digits are left as they
  // are. A lookup that respected case would miss such a name.
  for (size_t i = 1; i < out.size(); i += 2) out[i] = LowerAsciiChar(out[i]);
  return out;
}

// Paints the picture and checks that something was drawn, inside bounds.
void ExpectDrawn(const ImageData& image) {
  // In a helper, a failed ASSERT returns from the helper alone, and the calling test goes on with
  // its next picture.
  ASSERT_NE(image.paint, nullptr);
  // The buffer holds exactly width times height pixels and starts out white, so a painter that
  // draws nothing leaves a single colour behind.
  std::vector<std::uint32_t> pixels(static_cast<size_t>(image.width * image.height), 0xFFFFFFFFu);
  image.paint(pixels.data(), image.width, image.height);
  std::set<std::uint32_t> colours(pixels.begin(), pixels.end());
  // Filling the whole picture with one colour fails as well, since it also leaves one value in the
  // set.
  EXPECT_GT(colours.size(), 1u);
}

// Owns one instance per library for the length of a single test. Google Test builds a new fixture
// object for each test and runs TearDown even after a fatal failure in the test body, so the
// instances are released on that path too.
class PicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kelvane_ = CreateResourceInstance(&kelvane::Table(), "kelvane");
    ostrel_ = CreateResourceInstance(&ostrel::Table(), "ostrel");
  }
  void TearDown() override {
    ReleaseResourceInstance(kelvane_);
    ReleaseResourceInstance(ostrel_);
  }
  HINSTANCE kelvane_ = nullptr;
  HINSTANCE ostrel_ = nullptr;
};

TEST_F(PicturesTest, EveryBitmapResolvesByNameWithItsSize) {
  struct Family {
    std::string names;
    int size;
  };
  const Family families[] = {
      {"NEW1-2 OPEN1-2 SAVE1-3 PRINT1-3", 20},
      {"SELECT1-2 ACTALL1-2 POINT1-2 PTOP1-2 HLINE1-2 VLINE1-2 PLINE1-2 PTOANG1-2 CIRCLEANG1-2 CCIRCLE1-2 "
       "PCIRCLE1-2 LRECT1-2 CENTRERADIUS1-2 TTRADIUS1-2 PFNEW1-2 PFCLOSE1-3 PFILLET1-3 PCHAMFER1-3 CNEW1-3 "
       "CMAJOR1-3 CMINOR1-3 DIMLINE1-3 DRADIUS1-3 DDIA1-3 DIMANG1-3",
       20},
      {"PLATESIZE1-2 TRANSFORM1-2 POSTP1-2 ADDCMP1-2 ADDGRP1-2 QENTITY1-2 RFILL1-3 RPATTERN1-2 ADDTEXT1-2 "
       "ADDNAME1-2 HEADSPACING1-2 CENSLAVE1-3 CFREE1-3 CARCHIVE1-3 CUNARCHIVE1-3 CADDSTOP1-2 CADDSTART1-3 "
       "CANALYSIS1-2 PREORDER1-2 PLEADIN1-2 PDIR1-2 PRAPID1-3 PEDITICM1-3 ONEST1-2 OCOMP1-2 ODISPLAY1-2",
       20},
      {"LINEINF1 LINESEG1 LINEINF2 LINESEG2 CIRCLE1 ARC1 CIRCLE2 ARC2 ORTHO1-8", 20},
      {"VLEFT3DU VLEFT3DD VRIGHT3DU VRIGHT3DD VUP3DU VUP3DD VDOWN3DU VDOWN3DD VDIA3DU VDIA3DD VDIA23DU VDIA23DD "
       "VRESETU VRESETD VZOOMINU VZOOMIND VZOOMOUTU VZOOMOUTD",
       25},
      {"FCORNER1-3 CRELIEF1-3 RCORNER1-3 CHCORNER1-3 CHTCORNER1-3", 30},
  };
  size_t count = 0;
  for (const Family& family : families) {
    for (const std::string& name : Expand(family.names)) {
      SCOPED_TRACE(name);
      ++count;
      // The mixed-case name checks that the lookup ignores case.
      const BitmapResource* bitmap = FindBitmapResource(kelvane_, MixedCase(name).c_str());
      ASSERT_NE(bitmap, nullptr);
      EXPECT_EQ(bitmap->image.width, family.size);
      EXPECT_EQ(bitmap->image.height, family.size);
      EXPECT_EQ(bitmap->bitsPerPixel, 4);
      ExpectDrawn(bitmap->image);
    }
  }
  EXPECT_EQ(count, 179u);
  // The table has as many entries as the list has names. As each listed name was found above,
  // distinct names leave no room for an unlisted bitmap, so a new bitmap has to be added to the
  // families and to both totals.
  EXPECT_EQ(kelvane::Bitmaps().size(), 179u);
  // The NEW family ends at 2, so this name has to miss instead of finding a relative.
  EXPECT_EQ(FindBitmapResource(kelvane_, "NEW3"), nullptr);
}

TEST_F(PicturesTest, CursorsResolveWithTheirHotSpots) {
  struct Cursor {
    const char* name;  // as the programs ask for it
    int hotX, hotY;
  };
  const Cursor cursors[] = {
      {"CROSS", 15, 15},       {"Bullseye", 15, 16},    {"XCur", 15, 15},         {"CentreCur", 15, 15},
      {"MidpointCur", 15, 15}, {"EndPointCur", 5, 5},   {"FreeCur", 0, 0},        {"ZoomCur", 9, 9},
      {"ProfileCur", 0, 0},    {"PRECUTC", 0, 0},       {"ComponentCur", 0, 0},   {"QueryCur", 0, 0},
      {"EditPropsCur", 0, 0},  {"ReorderCur", 0, 0},    {"QuadCur", 15, 15},      {"PathDirection", 5, 9},
      {"PathRapidFeed", 15, 14}, {"PathEditICM", 15, 13}, {"SETINOUTCUR", 0, 0},
  };
  for (const Cursor& c : cursors) {
    SCOPED_TRACE(c.name);
    const CursorResource* cursor = FindCursorResource(kelvane_, c.name);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->hotX, c.hotX);
    EXPECT_EQ(cursor->hotY, c.hotY);
    EXPECT_EQ(cursor->image.width, 32);
    EXPECT_EQ(cursor->image.height, 32);
    ExpectDrawn(cursor->image);
  }
  // Equals the number of rows above, so a cursor added to the table needs a row here.
  EXPECT_EQ(kelvane::Cursors().size(), 19u);
}

TEST_F(PicturesTest, IconsAndHoleSetPicturesResolve) {
  for (const char* name : {"NESTICON", "DesnIcon", "LARROW", "RArrow", "XY", "SLOT1", "SLOT2", "rect1", "RECT2"}) {
    SCOPED_TRACE(name);
    const IconResource* icon = FindIconResource(kelvane_, name);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->image.width, 32);
    ExpectDrawn(icon->image);
  }
  for (int number : {115, 116, 117}) {
    const IconResource* icon = FindIconResource(ostrel_, number);
    ASSERT_NE(icon, nullptr) << number;
    // An integer resource can also be asked for as text, with "#115" standing for number 115.
    EXPECT_NE(FindIconResource(ostrel_, ("#" + std::to_string(number)).c_str()), nullptr);
  }
  struct Set {
    const char* name;
    int width;
  };
  for (const Set& s : {Set{"IDB_SET_RECTANGULAR", 312}, Set{"idb_set_linear", 312}, Set{"IDB_SET_CIRCULAR", 312},
                       Set{"IDB_SET_RANDOM", 312}, Set{"IDB_SET_GRID", 240}}) {
    SCOPED_TRACE(s.name);
    const BitmapResource* bitmap = FindBitmapResource(ostrel_, s.name);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->image.width, s.width);
    EXPECT_EQ(bitmap->image.height, 155);
    ExpectDrawn(bitmap->image);
  }
  // Strings are looked up through the same instance.
  char buffer[20];
  // The result is the length without the terminating zero, and "&Export..." has 10 characters.
  EXPECT_EQ(LoadString(kelvane_, 30360, buffer, sizeof buffer), 10);
  EXPECT_STREQ(buffer, "&Export...");
  EXPECT_EQ(LoadString(kelvane_, 1005, buffer, sizeof buffer), 0);
  // The buffer still held the previous text, so this shows that a failed lookup empties it instead
  // of leaving it alone.
  EXPECT_STREQ(buffer, "");
}

// The commands the main window receives.
std::vector<unsigned> received;

LRESULT RecordCommands(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // For WM_COMMAND the low word of wParam holds the command number; the high word tells where the
  // command came from and is dropped here.
  if (message == WM_COMMAND) received.push_back(LOWORD(wParam));
  return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(PicturesTest, KvliteTranslatesKeysAsTheMainWindowExpects) {
  WNDCLASS windowClass;
  windowClass.lpfnWndProc = RecordCommands;
  windowClass.lpszClassName = "KvliteTestMain";
  ASSERT_TRUE(RegisterClass(windowClass));
  HWND window = CreateWindow("KvliteTestMain", "main", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                             nullptr, nullptr);
  // The table is stored under the name "KVLITE", so the accelerator lookup has to ignore case too.
  HACCEL table = LoadAccelerators(kelvane_, "Kvlite");
  ASSERT_NE(table, nullptr);
  struct Key {
    UINT message;
    unsigned key;
    unsigned command;  // 0: not a key of the table
  };
  const Key keys[] = {
      {WM_CHAR, 'z', 500},     {WM_CHAR, 'Z', 500},         {WM_CHAR, 1, 2500},        {WM_KEYDOWN, VK_F2, 2500},
      {WM_CHAR, '\\', 855},   {WM_CHAR, '/', 0},           {WM_CHAR, 'q', 415},       {WM_KEYDOWN, VK_DELETE, 2400},
      {WM_KEYDOWN, VK_F3, 0},  {WM_KEYDOWN, VK_ESCAPE, 2050},
  };
  for (const Key& k : keys) {
    SCOPED_TRACE(k.key);
    // Drops what the previous key left behind, so the count of 1 below belongs to this key.
    received.clear();
    MSG msg{};
    msg.hwnd = window;
    msg.message = k.message;
    msg.wParam = k.key;
    // The message is built by hand and no message loop runs, so the command has to reach the
    // window procedure during this call for received to hold it afterwards.
    int translated = TranslateAccelerator(window, table, &msg);
    // A key outside the table, such as '/' or F3, has to return 0, which tells a message loop to
    // handle the message in the usual way.
    EXPECT_EQ(translated != 0, k.command != 0);
    if (k.command != 0) {
      ASSERT_EQ(received.size(), 1u);
      EXPECT_EQ(received[0], k.command);
    }
  }
  DestroyAcceleratorTable(table);
  // The window goes before its class, because a class cannot be unregistered while a window of it
  // exists.
  DestroyWindow(window);
  UnregisterClass("KvliteTestMain", nullptr);
}

}  // namespace
}  // namespace korv
