#include "tapedir/avl_tape_names.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

#include "platform/fs/data_tree_path.h"
#include "platform/fs/win_path.h"
#include "tapedir/avl_key_file.h"
#include "tapedir/avl_messages.h"

namespace korv {
namespace {

// The key file of each kind, in the order of the kind numbers.
struct KindKeyFile {
  DataFolder folder;
  const char* file;
};
constexpr KindKeyFile kKindKeyFiles[] = {{DataFolder::Gtl, "avlkey.gtl"},  {DataFolder::Comp, "avlkey.cmp"},
                                         {DataFolder::Group, "avlkey.grp"}, {DataFolder::Nest, "avlkey.nst"},
                                         {DataFolder::Tape, "avlkey.tap"},  {DataFolder::Offcut, "avlkey.off"}};

constexpr int32_t kQueryFileNumber = 1;
constexpr int32_t kQueryUserSlot = 1;

// A key's name: up to its first NUL, at most kAvlTapeNameLength characters.
std::string_view NameOf(const std::string& key) {
  const std::string_view name(key.data(), std::min(key.size(), kAvlTapeNameLength));
  return name.substr(0, name.find('\0'));
}

int32_t RunOp(AvlKeyEngine& engine, AvlKeyRequest& req, AvlKeyBuffers& buf, int32_t op) {
  req.Op = op;
  req.FileNumber = kQueryFileNumber;
  engine.Run(req, buf);
  return req.State;
}

}  // namespace

std::string AvlKeyFilePath(int kind, std::string_view drive, std::string_view directory) {
  if (kind < 0 || kind > kAvlKindOffcut) return "";
  // A floppy holds the directory at its root; a disk in the AVL tree.
  const bool floppy = !drive.empty() && (drive[0] == 'A' || drive[0] == 'B');
  DataTreePath path =
      floppy ? DataTreePath(drive, "", TreeSpelling::Small) : DataTreePath::AvlTree(drive, TreeSpelling::Small);
  const KindKeyFile& key = kKindKeyFiles[kind];
  return path.Directory(directory).Folder(key.folder).File(key.file).Text().value_or(std::string());
}

AvlTapeQuery RunAvlTapeQuery(int32_t operation, int32_t maxNames, std::string_view key, int kind,
                             std::string_view drive, std::string_view directory, AvlKeyEngine& engine,
                             MessageSink* sink, const AvlTapeNameTaker& take) {
  AvlTapeQuery out;
  std::string winPath = AvlKeyFilePath(kind, drive, directory);
  if (winPath.empty()) {
    out.state = kAvlInvalidArgument;
    return out;
  }
  PathError pathError = PathError::None;
  std::optional<std::filesystem::path> host = ResolveWinPath(winPath, &pathError);
  if (!host) {
    out.state = pathError == PathError::NoSuchDrive ? kAvlCannotCreate : kAvlInvalidArgument;
    return out;
  }
  AvlKeyRequest req;
  AvlKeyBuffers buf;
  buf.PathBuffer = host->string();
  buf.TypeBuffer = "U";
  for (;;) {
    req = AvlKeyRequest{};
    req.LengthWord = kQueryUserSlot;
    if (RunOp(engine, req, buf, kAvlOpen) != kAvlInUse) break;
    int answer = ShowAvlMessage(sink, "Another user is using the AVL key file", "AVL Error", MB_ABORTRETRYIGNORE);
    if (answer == IDABORT) break;
  }
  if (req.State != kAvlDone) {
    out.state = req.State;
    return out;
  }
  if (operation == kAvlTapeListing) {
    // First, then next after each name taken, up to the maximum; one walk
    // of the engine runs those steps.
    const int32_t state = engine.Walk(kQueryFileNumber, req, buf, [&] {
      if (out.count >= maxNames) return false;
      if (take) take(NameOf(buf.KeyBuffer), req.RecordWord);
      ++out.count;
      return true;
    });
    // The end of the order ends a listing normally; anything else (a
    // damaged file) is an error.
    out.state = state == kAvlNoRecord ? kAvlDone : state;
  } else {
    std::string field(kAvlTapeNameField, '\0');
    std::memcpy(field.data(), key.data(), std::min(key.size(), field.size()));
    buf.DataBuffer = field;
    out.state = RunOp(engine, req, buf, kAvlFind);
    if (out.state == kAvlDone) out.number = req.RecordWord;
  }
  AvlKeyRequest closeReq;
  RunOp(engine, closeReq, buf, kAvlClose);
  return out;
}

int32_t GetAvlTapeNamesWith(AvlKeyEngine& engine, MessageSink* sink, int32_t* error, int32_t maxNames,
                            const char* drive, const char* directory, char* names, int32_t* numbers) {
  std::string driveText = drive ? drive : "";
  std::string directoryText = directory ? directory : "";
  bool lookUp = names && names[0] != '\0';
  AvlTapeQuery q;
  // Names back to back, each with its NUL; each is at most 14 characters,
  // so the caller's maxNames * 15 bytes always hold them.
  char* out = names;
  size_t taken = 0;
  auto take = [&](std::string_view name, int32_t number) {
    std::memcpy(out, name.data(), name.size());
    out += name.size();
    *out++ = '\0';
    numbers[taken++] = number;
  };
  if (!error || !names || !numbers || maxNames < 0 || (lookUp && maxNames < 1)) {
    q.state = kAvlInvalidArgument;
  } else if (lookUp) {
    std::string name(names, strnlen(names, kAvlTapeNameField));
    q = RunAvlTapeQuery(kAvlTapeLookUp, 1, name, kAvlKindTape, driveText, directoryText, engine, sink);
  } else {
    q = RunAvlTapeQuery(kAvlTapeListing, maxNames, "", kAvlKindTape, driveText, directoryText, engine, sink, take);
  }
  if (q.state != kAvlDone) {
    if (error) *error = q.state;
    ShowAvlMessage(sink,
                   "Error " + std::to_string(q.state) + " opening AVL key file for\ndirectory '" + directoryText +
                       "' on drive '" + driveText + "'",
                   "AVL Convert", MB_OK);
    return 0;
  }
  *error = 0;
  if (lookUp) {
    numbers[0] = q.number;
    return 1;
  }
  return q.count;
}

}  // namespace korv
