#include <gtest/gtest.h>

#include <string>

#include "design/exchange/exchange_state.h"
#include "design/exchange/import_name.h"

namespace korv {
namespace {

TEST(ExchangeNames, ImportNameIsTheFileNameUpToItsFirstDot) {
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"C:\\DATA\\PLATE.V2.NC1", "PLATE"},
      {"c:\\data\\part7.tap", "PART7"},
      {"PART", "PART"},
      {"C:\\DATA\\.HIDDEN", ""},
      {"C:\\A.B\\NOEXT", "NOEXT"},
  };
  for (const Case& c : cases) EXPECT_EQ(ImportNameOf(c.path), c.name) << c.path;
  EXPECT_EQ(ImportNameOf("C:\\" + std::string(60, 'a') + ".tap"), std::string(50, 'A')) << "kept to 50 characters";
}

TEST(ExchangeNames, FolderOfAChosenFile) {
  EXPECT_EQ(FolderOfPath("C:\\DXF\\IN\\A.DXF"), "C:\\DXF\\IN");
  EXPECT_EQ(FolderOfPath("C:\\A.DXF"), "C:\\");
  EXPECT_EQ(FolderOfPath("A.DXF"), "");
}

}  // namespace
}  // namespace korv
