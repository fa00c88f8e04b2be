/*
 * Tests the listing and look-up of tape names against key files in a scratch installation. The
 * fixture writes three key files through an engine of their own, then sends requests through Call,
 * which lays out the buffer used for both input and output, calls GetAvlTapeNamesWith and unpacks
 * the result. Message boxes go to a scripted sink, so a test can supply the answers and check
 * which boxes came up. Path building is tested without the fixture, and the last test goes through
 * the loaded library's exports instead of Call.
 */
#include "tapedir/avl_tape_names.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "platform/module/module.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/scripted_message_sink.h"
#include "platform/testing/test_files.h"
#include "tapedir/avl_key_file.h"
#include "tapedir/avl_messages.h"

namespace korv {
namespace {

using testing::ScratchInstall;
using testing::WriteFileBytes;

// A scratch installation with drives A: and C:, with a tape key file for
// directory JOB1 on C:.
class TapeTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // A box with no answer scripted gets the answer it has with no user there.
    sink_.unscripted = [](const testing::SinkBox& box) {
      return ShowAvlMessage(nullptr, box.text, box.caption, box.style);
    };
    std::filesystem::create_directories(root_ / "c" / "nest" / "user" / "JOB1" / "tape");
    std::filesystem::create_directories(root_ / "c" / "nest" / "user" / "EMPTY" / "tape");
    std::filesystem::create_directories(root_ / "a" / "JOB1" / "tape");
    // The names go in unsorted, and two of them differ only in case, so the tests can see both the
    // sorting and the exact match.
    MakeKeyFile(root_ / "c" / "nest" / "user" / "JOB1" / "tape" / "avlkey.tap",
                {{"PLATE-3", 3}, {"BRACKET", 7}, {"ARM", 12}, {"plate-3", 4}, {"WEB-PLATE-0001", 9}});
    MakeKeyFile(root_ / "c" / "nest" / "user" / "EMPTY" / "tape" / "avlkey.tap", {});
    MakeKeyFile(root_ / "a" / "JOB1" / "tape" / "avlkey.tap", {{"FLOPPY", 1}});
  }

  // Creates, opens, fills and closes one key file with a local engine, so that engine_ starts
  // without the file open. A failed ASSERT leaves this function at once, but SetUp still goes on
  // to its next step.
  void MakeKeyFile(const std::filesystem::path& path, std::vector<std::pair<std::string, int>> names) {
    AvlKeyEngine engine;
    AvlKeyRequest r;
    AvlKeyBuffers b;
    b.PathBuffer = path.string();
    b.TypeBuffer = "U";
    r.Op = kAvlCreate;
    // For a create, ValueWord is the key length in bytes and RecordWord the number of header
    // blocks.
    r.ValueWord = 14;
    r.RecordWord = 1;
    engine.Run(r, b);
    ASSERT_EQ(r.State, 0);
    // A fresh request drops the words of the create, while b keeps the path and type for the open.
    r = AvlKeyRequest{};
    r.Op = kAvlOpen;
    engine.Run(r, b);
    ASSERT_EQ(r.State, 0);
    for (auto& [name, number] : names) {
      r = AvlKeyRequest{};
      r.Op = kAvlInsert;
      // The tape number travels in LengthWord; it is the number the listing later gives beside
      // this name.
      r.LengthWord = number;
      b.DataBuffer = name;
      engine.Run(r, b);
      ASSERT_EQ(r.State, 0);
    }
    r = AvlKeyRequest{};
    r.Op = kAvlClose;
    engine.Run(r, b);
  }

  // Calls the listing or look-up and splits the packed names.
  int32_t Call(int32_t maxNames, const char* drive, const char* directory, std::string lookUp,
               std::vector<std::string>* names, std::vector<int32_t>* numbers) {
    // One field per slot plus a guard byte: with 5 slots the guard is at index 5 *
    // kAvlTapeNameField. The max leaves room for a look-up name even when no slots are asked for.
    std::vector<char> buffer(static_cast<size_t>(std::max(maxNames, 1)) * kAvlTapeNameField + 1, '#');
    // The buffer is input too: a name in it asks for a look-up, a zero first byte for the listing.
    // The + 1 copies the terminating zero.
    std::memcpy(buffer.data(), lookUp.c_str(), lookUp.size() + 1);
    std::vector<int32_t> nums(static_cast<size_t>(std::max(maxNames, 1)), -1);
    int32_t result = GetAvlTapeNamesWith(engine_, &sink_, &error_, maxNames, drive, directory, buffer.data(),
                                         nums.data());
    untouched_ = buffer.back() == '#';
    if (names) {
      names->clear();
      const char* p = buffer.data();
      // The names lie end to end, each closed by a zero, so the step is the name's length plus one
      // and not the field size. A look-up leaves the list empty.
      for (int32_t i = 0; i < result && lookUp.empty(); ++i) {
        names->push_back(p);
        p += names->back().size() + 1;
      }
      firstByte_ = buffer[0];
    }
    if (numbers) numbers->assign(nums.begin(), nums.begin() + std::max(result, 0));
    return result;
  }

  // Must stay declared before root_, which is initialised from it. It is also destroyed after
  // engine_ and sink_.
  ScratchInstall tmp_{"CA"};
  std::filesystem::path root_ = tmp_.path();
  AvlKeyEngine engine_;
  testing::ScriptedMessageSink sink_;
  // Starts at a value no test expects, so a 0 shows that the call wrote it.
  int32_t error_ = -1;
  bool untouched_ = false;
  char firstByte_ = 0;
};

// The short path belongs to the upper-case "A:"; "a:" gets the nest tree like other letters. The
// refused rows hold directories that are empty, climb with ".." or contain a slash, drives that
// are not a letter and a colon, and an unknown kind number.
TEST(AvlKeyFilePath, BuildsTheTreePathOrRefusesTheName) {
  struct Case {
    int kind;
    const char* drive;
    const char* directory;
    const char* path;
  } cases[] = {
      {kAvlKindTape, "c:", "JOB1", "c:\\nest\\user\\JOB1\\tape\\avlkey.tap"},
      {kAvlKindTape, "A:", "JOB1", "A:\\JOB1\\tape\\avlkey.tap"},
      {kAvlKindTape, "a:", "JOB1", "a:\\nest\\user\\JOB1\\tape\\avlkey.tap"},
      {kAvlKindGtl, "d:", "X", "d:\\nest\\user\\X\\gtl\\avlkey.gtl"},
      {kAvlKindComponent, "d:", "X", "d:\\nest\\user\\X\\comp\\avlkey.cmp"},
      {kAvlKindGroup, "d:", "X", "d:\\nest\\user\\X\\group\\avlkey.grp"},
      {kAvlKindNest, "d:", "X", "d:\\nest\\user\\X\\nest\\avlkey.nst"},
      {kAvlKindOffcut, "d:", "X", "d:\\nest\\user\\X\\offcut\\avlkey.off"},
      {kAvlKindTape, "c:", "..", ""},
      {kAvlKindTape, "c:", "a\\..\\..\\b", ""},
      {kAvlKindTape, "c:", "x/y", ""},
      {kAvlKindTape, "c:", "", ""},
      {kAvlKindTape, "c", "JOB1", ""},
      {kAvlKindTape, "1:", "JOB1", ""},
      {6, "c:", "JOB1", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AvlKeyFilePath(c.kind, c.drive, c.directory), c.path) << c.drive << c.directory;
  }
}

TEST_F(TapeTree, ListsNamesInKeyOrderWithTheirNumbers) {
  std::vector<std::string> names;
  std::vector<int32_t> numbers;
  EXPECT_EQ(Call(2000, "c:", "JOB1", "", &names, &numbers), 5);
  EXPECT_EQ(error_, 0);
  // Order is by byte value, so lower-case "plate-3" comes after "WEB-PLATE-0001", and the numbers
  // follow their names.
  EXPECT_EQ(names, (std::vector<std::string>{"ARM", "BRACKET", "PLATE-3", "WEB-PLATE-0001", "plate-3"}));
  EXPECT_EQ(numbers, (std::vector<int32_t>{12, 7, 3, 9, 4}));
  EXPECT_TRUE(untouched_) << "nothing written beyond the names";

  // Fewer slots than keys: the smallest names.
  EXPECT_EQ(Call(2, "c:", "JOB1", "", &names, &numbers), 2);
  EXPECT_EQ(names, (std::vector<std::string>{"ARM", "BRACKET"}));

  // An empty key file lists nothing and leaves the buffer as it was.
  EXPECT_EQ(Call(10, "c:", "EMPTY", "", &names, &numbers), 0);
  // State 0 with a count of 0 tells an empty directory from a failed listing, which also returns
  // 0.
  EXPECT_EQ(error_, 0);
  // Call itself put this zero there when it copied the empty look-up.
  EXPECT_EQ(firstByte_, '\0');

  // JOB1 exists on both drives with different names, so FLOPPY shows that the file on A: was read.
  EXPECT_EQ(Call(10, "A:", "JOB1", "", &names, &numbers), 1);
  EXPECT_EQ(names, (std::vector<std::string>{"FLOPPY"}));
  EXPECT_TRUE(sink_.boxes.empty());
}

TEST_F(TapeTree, LooksUpOneNameExactly) {
  std::vector<int32_t> numbers;
  EXPECT_EQ(Call(1, "c:", "JOB1", "plate-3", nullptr, &numbers), 1);
  EXPECT_EQ(numbers, (std::vector<int32_t>{4}));
  EXPECT_EQ(Call(1, "c:", "JOB1", "PLATE-3", nullptr, &numbers), 1);
  EXPECT_EQ(numbers, (std::vector<int32_t>{3}));
  // Only the first 14 bytes of a longer name take part.
  EXPECT_EQ(Call(1, "c:", "JOB1", "WEB-PLATE-0001X", nullptr, &numbers), 1);
  // WEB-PLATE-0001 is exactly 14 bytes long, so just the X falls away and the key still matches.
  EXPECT_EQ(numbers, (std::vector<int32_t>{9}));
  EXPECT_TRUE(sink_.boxes.empty());
}

TEST_F(TapeTree, FailuresGiveTheStateAndOneErrorBox) {
  struct Case {
    const char* drive;
    const char* directory;
    const char* lookUp;
    // State 24 stands for a key file that is not there, 4 for a name not in the file and 25 for a
    // directory name that gives no path. The box has the same wording for all three.
    int32_t state;
  } cases[] = {
      {"c:", "NOJOB", "", 24},
      {"c:", "JOB1", "MISSING", 4},
      {"q:", "JOB1", "", 24},
      {"c:", "..", "", 25},
  };
  for (const Case& c : cases) {
    sink_.boxes.clear();
    EXPECT_EQ(Call(5, c.drive, c.directory, c.lookUp, nullptr, nullptr), 0) << c.directory;
    EXPECT_EQ(error_, c.state) << c.directory;
    // Comparing the whole list also checks that no second box came up.
    EXPECT_EQ(sink_.CaptionsAndTexts("|"), (std::vector<std::string>{"AVL Convert|Error " + std::to_string(c.state) +
                                                     " opening AVL key file for\ndirectory '" + c.directory +
                                                     "' on drive '" + c.drive + "'"}));
  }
}

TEST_F(TapeTree, WaitsForAnotherUserUntilAbort) {
  // Another program holds the key file.
  auto holder = std::make_unique<AvlKeyEngine>();
  AvlKeyRequest r;
  r.Op = kAvlOpen;
  AvlKeyBuffers b;
  b.PathBuffer = (root_ / "c" / "nest" / "user" / "JOB1" / "tape" / "avlkey.tap").string();
  b.TypeBuffer = "U";
  holder->Run(r, b);
  ASSERT_EQ(r.State, 0);

  // Three answers use up three waiting boxes; the fourth box is the final error, answered by the
  // unscripted handler.
  sink_.answers = {IDRETRY, IDRETRY, IDABORT};
  EXPECT_EQ(Call(5, "c:", "JOB1", "", nullptr, nullptr), 0);
  EXPECT_EQ(error_, 27);
  ASSERT_EQ(sink_.boxes.size(), 4u);
  EXPECT_EQ(sink_.CaptionsAndTexts("|")[0], "AVL Error|Another user is using the AVL key file");
  EXPECT_EQ(sink_.CaptionsAndTexts("|")[3], "AVL Convert|Error 27 opening AVL key file for\ndirectory 'JOB1' on drive 'c:'");

  // Retry after the other program let go succeeds.
  sink_.boxes.clear();
  sink_.answers = {IDIGNORE};
  // The holder lets go while the box is showing, so the attempt that follows the answer finds the
  // file free. Ignore leads to a new attempt just as Retry does.
  sink_.onShow = [&] { holder.reset(); };
  EXPECT_EQ(Call(5, "c:", "JOB1", "", nullptr, nullptr), 5);
  EXPECT_EQ(error_, 0);
  EXPECT_EQ(sink_.boxes.size(), 1u);
}

// The shared library as the form programs load it: by its configured name
// from the install folder, binding the export by name.
TEST_F(TapeTree, SharedLibraryExportsTheListing) {
  std::string why;
  ModuleHandle lib = LoadLibrary("LURRICK.DLL", &why);
  ASSERT_NE(lib, nullptr) << why;
  auto get = reinterpret_cast<GetAvlTapeNamesFn>(GetProcAddress(lib, "GetAvlTapeNames"));
  auto setHandler = reinterpret_cast<void (*)(AvlMessageHandler, void*)>(GetProcAddress(lib, "SetAvlMessageHandler"));
  ASSERT_NE(get, nullptr);
  ASSERT_NE(setHandler, nullptr);
  std::vector<std::string> boxes;
  // A plain function pointer cannot capture, so the list of boxes is handed over as the context
  // pointer.
  setHandler(
      [](void* ctx, const char* text, const char* caption, int) {
        static_cast<std::vector<std::string>*>(ctx)->push_back(std::string(caption) + "|" + text);
        return 1;
      },
      &boxes);
  char names[3 * kAvlTapeNameField] = {};
  int32_t numbers[3] = {};
  int32_t error = -1;
  EXPECT_EQ(get(&error, 3, "c:", "JOB1", names, numbers), 3);
  EXPECT_EQ(error, 0);
  // The length is given because the text holds zeros: 4 bytes for ARM, 8 for BRACKET and 8 for
  // PLATE-3 make 20.
  EXPECT_EQ(std::string(names, 20), std::string("ARM\0BRACKET\0PLATE-3\0", 20));
  EXPECT_EQ(numbers[2], 3);
  char lookUp[kAvlTapeNameField] = "NOPE";
  EXPECT_EQ(get(&error, 1, "c:", "JOB1", lookUp, numbers), 0);
  EXPECT_EQ(error, 4);
  // The list was not cleared in between, so this also shows that the listing raised no box.
  EXPECT_EQ(boxes.size(), 1u);
  // The registered context points at a local vector, so it must not stay registered after this
  // test.
  setHandler(nullptr, nullptr);
  EXPECT_TRUE(FreeLibrary(lib));
}

}  // namespace
}  // namespace korv
