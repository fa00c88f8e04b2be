// The nest and group files under write faults: after a failed or killed
// save the file is the old or the new version (no file at all before a
// nest's first save), read whole by the nesting program's own reader, and
// the failure was told in a box; a file marked read-only is refused with
// the box of a file that cannot be opened, and keeps its bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "common/settings/data_file.h"
#include "nest/files/group_file.h"
#include "nest/files/nest_file.h"
#include "nest/path/group_definition.h"
#include "nest/path/moves.h"
#include "nest/tests/files/nest_files_fixture.h"
#include "platform/testing/write_fault_sweep.h"

namespace korv::testing {
namespace {

class NestWriteFaults : public NestFilesTest {
 protected:
  // A save through `write`, with the box it shows on a failure answered
  // Abort; true when it reported success without a box.
  bool Saved(const std::function<int()>& write, const char* caption) {
    boxes_.boxes.clear();
    boxes_.answers.clear();
    const int saved = write();
    if (saved != 1) {
      EXPECT_FALSE(boxes_.boxes.empty()) << caption << ": a failed save told nothing";
      for (const SinkBox& box : boxes_.boxes) EXPECT_EQ(box.caption, caption);
    }
    return saved == 1 && boxes_.boxes.empty();
  }
  // The box a save shows for a file it cannot open for writing, answered
  // Abort: the first the run showed.
  std::function<void(const std::filesystem::path&)> ToldCannotOpen(const char* caption) {
    return [this, caption](const std::filesystem::path& file) {
      ASSERT_FALSE(boxes_.boxes.empty()) << file;
      const SinkBox& box = boxes_.boxes.front();
      EXPECT_EQ(box.text.rfind("Can't open file\n", 0), 0u) << box.text;
      EXPECT_TRUE(box.text.ends_with(file.filename().string())) << box.text;
      EXPECT_EQ(box.caption, caption);
      EXPECT_EQ(box.style, static_cast<unsigned>(MB_ABORTRETRYIGNORE | MB_ICONSTOP | MB_TASKMODAL));
    };
  }
  // Reads into a design of its own, made and taken down around `read`.
  std::optional<std::string> ReadInto(const std::function<std::optional<std::string>(DesignDatabase&)>& read) {
    DesignDatabase other;
    ConstructDesign(other, &program_);
    current_ = &other;
    std::optional<std::string> view = read(other);
    current_ = &design_;
    DestroyDesign(other);
    return view;
  }
};

TEST_F(NestWriteFaults, TheNestFileIsTheOldOrTheNewNestOrNoneBeforeItsFirstSave) {
  const std::filesystem::path file = Folder("nest") / "SWEEP.NST";
  Element* header = NewNest(design_, "sweep.nst");
  CreateStopMarkerElement(design_, {100, 100}, 4);
  // The versions differ in the plate's length. The saved nest stays held
  // until the nest is closed: closed here as the program closes it.
  auto save = [&](bool newer) {
    header->nest.size[0] = newer ? 2500 : 3000;
    design_.modified = 1;
    const bool saved = Saved([&] { return WriteNestFile(design_, header, files_); }, kSaveNestCaption);
    CloseNestFile();
    return saved;
  };
  // The plate and the markers the reader made of the file, with the bytes
  // it read; none when it refused the file.
  auto read = [&] {
    return ReadInto([&](DesignDatabase& other) -> std::optional<std::string> {
      Element* loaded = NewNestHeaderOnly(other, "sweep.nst");
      boxes_.boxes.clear();
      const int read = ReadNestFile(nullptr, other, files_);
      CloseNestFile();
      if (read != 1) return std::nullopt;
      int stops = 0;
      for (Element* e = loaded->nest.first; e != nullptr; e = e->next) stops += e->kind == kStopKind ? 1 : 0;
      return std::to_string(loaded->nest.size[0]) + " x " + std::to_string(loaded->nest.size[1]) + ", " +
             std::to_string(stops) + " stops\n" + ReadFileBytes(file);
    });
  };

  auto saveOver = VersionedWriter("nest file", file.parent_path(), save, read);
  saveOver.expectToldCannotOpen = ToldCannotOpen(kSaveNestCaption);
  const WriteFaultFigures over = SweepWriteFaults(saveOver);
  EXPECT_EQ(over.readOnlyRuns, 1);
  EXPECT_EQ(over.steps, 6);
  EXPECT_EQ(over.faults, 0);

  const WriteFaultFigures first = SweepWriteFaults(FirstSaveOf("first save of a nest file", saveOver, file));
  EXPECT_EQ(first.steps, 6);
  EXPECT_EQ(first.faults, 0);
}

TEST_F(NestWriteFaults, TheGroupFileIsTheOldOrTheNewGroup) {
  NewNest(design_, "g.nst");
  Element* group = CreateGroupDefinition(design_, "c:", "job1", "sweep.grp", "members", 0);
  Element* last = design_.container->nest.last;
  CreateStopMarkerElement(design_, {30, 30}, 2);
  CreateStopMarkerElement(design_, {60, 30}, 2);
  for (Element* e = last->next; e != nullptr;) {
    Element* next = e->next;
    UnlinkFromContainer(design_, e);
    --design_.container->nest.count;
    AppendGroupMember(group, e);
    e = next;
  }
  // The versions differ in the group's kerf width.
  auto save = [&](bool newer) {
    group->group.kerfWidth = newer ? 2 : 1;
    return Saved([&] { return WriteGroupFile(design_, group, files_); }, kSaveGroupCaption);
  };
  // The group the reader made of the file, written out again.
  auto read = [&] {
    return ReadInto([&](DesignDatabase& other) -> std::optional<std::string> {
      NewNest(other, "g.nst");
      Element* loaded = CreateGroupDefinition(other, "c:", "job1", "sweep.grp", "", 0);
      boxes_.boxes.clear();
      if (LoadGroupDefinition(other, loaded, files_) != 1) return std::nullopt;
      return BuildGroupFileBytes(other, loaded, files_);
    });
  };
  auto writer = VersionedWriter("group file", Folder("group"), save, read);
  writer.expectToldCannotOpen = ToldCannotOpen(kSaveGroupCaption);
  const WriteFaultFigures figures = SweepWriteFaults(writer);
  EXPECT_EQ(figures.readOnlyRuns, 1);
  EXPECT_EQ(figures.steps, 6);
  EXPECT_EQ(figures.faults, 0);
}

}  // namespace
}  // namespace korv::testing
