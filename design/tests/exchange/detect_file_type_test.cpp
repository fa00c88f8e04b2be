#include "design/exchange/detect_file_type.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/test_files.h"

namespace korv {
namespace {

TEST(DetectFileType, FirstLinesTellTheKind) {
  struct Case {
    const char* name;
    std::string bytes;
    ImporterKind kind;
  };
  const Case cases[] = {
      {"0 SECTION", "0\r\nSECTION\r\n2\r\nENTITIES\r\n", kImportDxf},
      {"padded 0, section in small letters", "  0\nsection  \n", kImportDxf},
      {"comments before the section", "999\nmade by hand\n999\nagain\n  0\nSECTION\n", kImportDxf},
      {"0 then HEADER", "0\nHEADER\n", kImportEssi},
      {"0 then HEADER, ST below", "0\nHEADER\nST\n", kImportEssi},
      {"** then ST", "**comment\n**more\nST\n  Order\n", kImportDstv},
      {"** then st", "**comment\nst\n", kImportEssi},
      {"ST first", "ST\n", kImportDstv},
      {"all 999", "999\n999\n999\n999\n999\n", kImportEssi},
      {"odd count of 999", "999\n999\n999\n", kImportEssi},
      {"all **", "**\n**\n**\n", kImportEssi},
      {"empty file", "", kImportEssi},
      {"ESSI code", "91\n7\n+1000+0\n8\n", kImportEssi},
  };
  testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteFileBytes(dir / "f", c.bytes);
    TextFile file;
    ASSERT_EQ(OpenTextFileHost(file, dir / "f", kOpenRead), FileCause::None);
    EXPECT_EQ(DetectFileType(file), c.kind);
    // The importer then reads from the start.
    EXPECT_EQ(GetFilePosition(file), 0);
    EXPECT_EQ(file.lineCount, 0);
  }
}

}  // namespace
}  // namespace korv
