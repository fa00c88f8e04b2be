// A component file read by several programs at once: readers never keep
// one another out, and a file a writer holds is waited for a short while
// before the reader asks what to do.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/files/component_file.h"
#include "files_fixtures.h"
#include "platform/process/process.h"
#include "platform/testing/started_program.h"
#include "platform/testing/test_files.h"

namespace korv {
namespace {

using testing::DataTree;
using testing::TestDesign;

std::string BracketBytes() {
  TestDesign doc;
  testing::BuildBracket(doc.design);
  return BuildComponentFileBytes(doc.design, doc.design.first);
}

// Four nesting programs opening nests that share one component, all at the
// same moment, each opening it many times: every open takes it without a
// question.
TEST(ComponentFileReaders, SeveralProgramsOpenOneComponentAtOnce) {
  DataTree tree;
  testing::WriteFileBytes(tree.ComponentFile("HANGER.cmp"), BracketBytes());
  const std::filesystem::path go = tree.driveC() / "go";
  std::vector<ChildProcess> readers;
  for (int i = 0; i < 4; ++i) {
    std::string error;
    std::optional<ChildProcess> child = StartProgram(testing::BinDir() / "component_file_reader",
                                                     {std::getenv("KORVALINE_WINDIR"), go.string(), "150"}, &error);
    ASSERT_TRUE(child) << error;
    readers.push_back(std::move(*child));
  }
  testing::WriteFileBytes(go, "");
  for (ChildProcess& reader : readers) {
    // The readers take turns at the component: one waiting for its turn
    // is idle while the others read.
    std::string why;
    const WaitResult done = testing::WaitForToolAmongOthersToEnd(reader, readers, why);
    EXPECT_EQ(done.status, WaitStatus::kExited) << why;
    EXPECT_EQ(done.exitCode, 0) << "reads that failed or asked";
  }
}

TEST(ComponentFileReaders, AHeldComponentIsWaitedForBeforeTheQuestion) {
  struct Case {
    const char* what;
    bool present;
    std::optional<FileAccess> holder;  // another open of the file, in this mode
    FileShare holderShares;
    bool letGoWhileWaiting;
    int read;       // what the read returns
    bool asked;     // whether "Load Component Error" was asked
    bool waited;    // whether the read waited for the holder
  };
  const Case cases[] = {
      {"another reader", true, FileAccess::Read, FileShare::Read, false, 1, false, false},
      {"a writer that lets go", true, FileAccess::ReadWrite, FileShare::None, true, 1, false, true},
      {"a writer that holds on", true, FileAccess::ReadWrite, FileShare::None, false, 0, true, true},
      {"a reader that lets nobody in, then lets go", true, FileAccess::Read, FileShare::None, true, 1, false, true},
      {"no file", false, std::nullopt, FileShare::None, false, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataTree tree;
    const std::filesystem::path file = tree.ComponentFile("HANGER.cmp");
    if (c.present) testing::WriteFileBytes(file, BracketBytes());
    SharedFile holder;
    if (c.holder) {
      ASSERT_TRUE(holder.Open(file, *c.holder, c.holderShares, FileDisposition::OpenExisting));
    }

    TestDesign doc;
    doc.context.nestingProgram = true;
    doc.context.heldFileWaitMs = 200;
    int questions = 0;
    doc.context.loadComponentError = [&](const std::string&) {
      ++questions;
      return kLoadComponentIgnore;
    };
    int waits = 0;
    doc.context.whileWaiting = [&] {
      ++waits;
      if (c.letGoWhileWaiting) holder.Close();
    };
    Element* component = testing::NewComponent(doc.design, "HANGER");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ReadComponentFile(doc.design, component, doc.context), c.read);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(questions, c.asked ? 1 : 0);
    EXPECT_EQ(waits > 0, c.waited);
    // A file held to the end is asked about only once the whole wait is up.
    if (c.asked && c.waited) {
      EXPECT_GE(took, std::chrono::milliseconds(200));
    }
    if (c.read == 1) {
      EXPECT_EQ(component->cmp.count, 2);
    }
  }
}

}  // namespace
}  // namespace korv
