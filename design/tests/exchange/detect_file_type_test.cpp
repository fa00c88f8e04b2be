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

std::string Naming(const char* text, const std::string& path) {
  std::string message = text;
  return message.replace(message.find("%s"), 2, path);
}

TEST(DetectFileType, FilesNoImporterReadsAreRefusedByName) {
  struct Case {
    const char* name;
    std::string bytes;
    ImporterKind kind;
    const char* refusal;  // null: the import goes ahead
  };
  auto fixture = [](const char* name) {
    return testing::ReadFileBytes(testing::TestDataPath(std::string("design/exchange/") + name));
  };
  const Case cases[] = {
      {"binary DXF", fixture("detect/binary.dxf"), kImportNone, kBinaryDxfText},
      {"DXF before sections", fixture("detect/no_sections.dxf"), kImportDxf, nullptr},
      {"DXF before sections, a comment first", "999\nold\n  0\nCIRCLE\n", kImportDxf, nullptr},
      {"a DSTV file whose start block is damaged", fixture("detect/damaged_start.nc1"), kImportNone,
       kDamagedDstvText},
      {"a DSTV start block after a tab", "**\n\tST\n\tORDER\n", kImportDstv, nullptr},
      {"a DSTV start block after a blank", " ST  \n", kImportDstv, nullptr},
      {"a DSTV plate", fixture("dstv/plate_ak.nc1"), kImportDstv, nullptr},
      {"ESSI with decimal points", fixture("essi/decimal_point.tap"), kImportEssi, nullptr},
      // As the tape viewer finds no dialect in it.
      {"ESSI codes only", "9\r\n", kImportEssi, kUnknownFileTypeText},
      {"0 then HEADER", "0\nHEADER\n", kImportEssi, kUnknownFileTypeText},
      {"all 999", "999\n999\n999\n", kImportEssi, kUnknownFileTypeText},
      {"empty file", "", kImportEssi, kUnknownFileTypeText},
      {"plain text", "Dear customer,\nplease find the parts below.\n", kImportEssi, kUnknownFileTypeText},
      {"ESSI codes it does not know", "3\n4\n", kImportEssi, kUnknownFileTypeText},
  };
  testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteFileBytes(dir / "f", c.bytes);
    TextFile file;
    ASSERT_EQ(OpenTextFileHost(file, dir / "f", kOpenRead), FileCause::None);
    const ImporterKind kind = DetectFileType(file);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(ImportRefusal(file, kind), c.refusal == nullptr ? "" : Naming(c.refusal, file.path));
    EXPECT_EQ(ImportRefusal(file, kImportMacro), "") << "a macro file is the macro language's to judge";
    EXPECT_EQ(GetFilePosition(file), 0);
    EXPECT_EQ(file.lineCount, 0);
  }
}

}  // namespace
}  // namespace korv
