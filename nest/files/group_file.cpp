/*
 * Turns a group definition into the bytes of a group file and fills a group from such bytes. A
 * save puts the group at its own orientation, lays down the header, the member records and the
 * path blocks in that order, and then writes the bytes, asking the user after a failure. A load
 * checks the header, lets the nest record reader add the members to the nest's own list, and moves
 * that new tail into the group before the path segments are read. The load state passes through
 * nested loads and carries the chain of group names, the file version and the user's answer about
 * unreadable files.
 */
#include "nest/files/group_file.h"

#include <algorithm>
#include <filesystem>

#include "common/files/design_file.h"
#include "common/instances/extents.h"
#include "common/instances/refresh.h"
#include "common/model/containers.h"
#include "common/paths/data_paths.h"
#include "nest/files/mbf_fields.h"
#include "nest/files/nest_file_layout.h"
#include "nest/files/nest_records.h"
#include "nest/model/nest_model.h"
#include "nest/path/group_definition.h"
#include "nest/path/moves.h"
#include "nest/kerf/kerf.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/data_tree_path.h"
#include "platform/fs/new_file_rights.h"
#include "platform/fs/regular_file.h"
#include "platform/fs/shared_open.h"
#include "platform/fs/whole_file_read.h"
#include "platform/text/ansi_case.h"

namespace korv {

using namespace nestfile;

namespace {

std::optional<std::string> GroupFolderPath(const std::string& drive, const std::string& root,
                                           const std::string& directory) {
  auto folder = DataFolderPath(drive, root, directory, kGroupFileKind);
  if (!folder) return std::nullopt;
  return UpperAscii(*folder);
}

// The path a message names when the group's path was refused.
std::string ShownGroupPath(const Element* group, const PartFileContext& files, const std::string& name) {
  return DataTreePath(group->drive, files.rootDir)
      .Production()
      .Directory(group->directory)
      .Folder(DataFolder::Group)
      .File(name)
      .AsWritten();
}

// With no message sink the answer is IDABORT, so a loop that asks again after a failure ends
// instead of running forever.
int Box(DesignDatabase& design, const std::string& text, const std::string& caption, unsigned style) {
  MessageSink* messages = design.program->messages;
  return messages != nullptr ? messages->ShowMessageBox(text, caption, style) : IDABORT;
}

// Holds the group's members at angle 0, not mirrored: a placed instance of
// it that lies in no list is brought up to date and let go again.
void HoldAtOwnOrientation(DesignDatabase& design, Element* group) {
  Element* instance = AllocateElement(design, kNestElemKind);
  instance->nestElem.definition = group;
  instance->nestElem.mirror = 1;
  instance->nestElem.leadOut.type = kLeadOutNone;
  RefreshInstance(instance);
  FreeElementRecord(design, instance);
}

// Whether the file's first bytes are a group file's header of a version
// this reader knows.
bool AcceptedHeader(std::string_view bytes) {
  // The size is tested first because the mark and the version are read straight from the bytes.
  if (bytes.size() < kHeaderSize || bytes[group::kMark] != kMarkValue) return false;
  const std::int16_t version = I16At(bytes, group::kVersionAt);
  return version >= kOldestVersion && version <= kVersion;
}

// The file's bytes, its header first: a file refused by its header is not
// read further. False when a read failed.
bool ReadHeaderFirst(const SharedFile& file, std::string& bytes) {
  // A refused header still gives true, with only the head in bytes, so the caller has to test
  // AcceptedHeader again before it uses the rest.
  return ReadDescriptorHead(file.fd(), kHeaderSize, bytes) == 0 &&
         (!AcceptedHeader(bytes) || ReadWholeDescriptor(file.fd(), bytes) == 0);
}

// Paths are put in upper case, so names that differ only in ASCII case lead to the same file and
// must count as the same group.
bool SameName(const std::string& a, const std::string& b) { return EqualsAsciiNoCase(a, b); }

// Moves first and everything after it from the nest's list to the end of the group's, in the same
// order. The next pointer is taken before the unlinking, which changes the links. An insertion
// point on a moved element steps back to the one before it, so it stays in the nest's list.
void MoveToGroupMembers(DesignDatabase& design, Element* group, Element* first) {
  Element* nest = design.container;
  for (Element* e = first; e != nullptr;) {
    Element* next = e->next;
    if (design.program->cuttingInsertionPoint == e) design.program->cuttingInsertionPoint = e->prev;
    UnlinkFromContainer(design, e);
    --nest->nest.count;
    AppendGroupMember(group, e);
    e = next;
  }
}

// Adds one path block to the group as a segment. A block of another type adds nothing, though the
// caller still counts it and steps over it.
void ReadSegment(DesignDatabase& design, Element* group, std::string_view block) {
  const std::uint8_t type = U8At(block, group::kType);
  if (type != group::kLineSegment && type != group::kArcSegment) return;
  Element* segment = CreateGroupPathSegment(design, group);
  GroupPathData& s = segment->groupPath;
  s.segmentType = type;
  s.start = {MbfAt(block, group::kStartX), MbfAt(block, group::kStartY)};
  s.end = {MbfAt(block, group::kEndX), MbfAt(block, group::kEndY)};
  // A line gets a zero centre whatever its block holds there.
  s.centre = type == group::kArcSegment ? Point{MbfAt(block, group::kCentreX), MbfAt(block, group::kCentreY)} : Point{};
  const std::uint8_t flags = U8At(block, group::kFlags);
  s.flag1 = (flags & group::kFeedBit) != 0 ? 1 : 0;
  s.pierce = (flags & group::kLowPowerPierceBit) != 0 ? 1 : 0;
  s.lowPower = (flags & group::kLowPowerCutBit) != 0 ? 1 : 0;
  s.flag2 = U8At(block, group::kLead) == 1 ? 1 : 0;
  // The byte is read as signed, so a stored 255 comes back as -1, matching the cast to unsigned on
  // writing.
  s.kFlag = static_cast<std::int8_t>(U8At(block, group::kKerfSide));
  s.dFlag = type == group::kArcSegment ? static_cast<std::int8_t>(U8At(block, group::kDirection)) : 1;
}

}  // namespace

// The folder check happens in DataFilePath; the upper case on top makes every spelling of a name
// give one path, for saving and loading alike.
std::optional<std::string> GroupFilePath(const std::string& drive, const std::string& root,
                                         const std::string& directory, const std::string& name) {
  auto path = DataFilePath(DataTreePlace{drive, root, directory}, name, kGroupFileKind);
  if (!path) return std::nullopt;
  return UpperAscii(*path);
}

// The members are turned to the group's own orientation before anything is read from them, since
// the records must not depend on how the group was last placed.
std::string BuildGroupFileBytes(DesignDatabase& design, Element* group, PartFileContext& files) {
  HoldAtOwnOrientation(design, group);
  const GroupData& g = group->group;
  // Both counts come from walking the lists, not from the stored memberCount and segmentCount, so
  // the header agrees with the records written below.
  std::int32_t members = 0;
  for (const Element* m = g.first; m != nullptr; m = m->next) ++members;
  std::int32_t segments = 0;
  for (const Element* s = g.pathFirst; s != nullptr; s = s->next) ++segments;

  // The zero fill ends the description: its text is cut to one byte less than the field, so a zero
  // always follows it.
  Block header(kHeaderSize, '\0');
  header.U8(group::kMark, kMarkValue);
  header.I16(group::kVersionAt, kVersion);
  header.I16(group::kMaterial, static_cast<std::int16_t>(g.materialNumber));
  header.U8(group::kUnits, kMillimetres);
  header.U8(group::kCustomPath, g.flagC != 0 ? 1 : 0);
  header.I32(group::kMembers, members);
  header.I32(group::kSegments, segments);
  header.Mbf(group::kKerfWidth, g.kerfWidth);
  header.Raw(group::kDescription,
             std::string_view(group->description).substr(0, group::kDescriptionSize - 1));
  std::string out = header.bytes();

  // Kerf stays off while this object lives, that is until the function returns, so it has to stand
  // before the member records are written.
  NestKerfPause kerf(design);
  if (g.last != nullptr) UpdateMoveChainFlags(g.last);
  // The records are added behind the header already in out, and the path blocks follow them; the
  // loader relies on this order.
  NestRecordWriter writer(design, files, out);
  for (Element* m = g.first; m != nullptr; m = m->next) writer.WriteNestRecord(m);
  for (const Element* e = g.pathFirst; e != nullptr; e = e->next) {
    const GroupPathData& s = e->groupPath;
    // Path blocks are filled with blanks, unlike the header, so bytes that no field sets hold
    // spaces.
    Block block(kBlockSize, ' ');
    block.Mbf(group::kStartX, s.start.x);
    block.Mbf(group::kStartY, s.start.y);
    block.Mbf(group::kEndX, s.end.x);
    block.Mbf(group::kEndY, s.end.y);
    block.Mbf(group::kCentreX, s.centre.x);
    block.Mbf(group::kCentreY, s.centre.y);
    block.U8(group::kType, s.segmentType);
    std::uint8_t flags = 0;
    // The pierce and low power bits are written only together with the feed bit; a segment without
    // flag1 loses both in the file.
    if (s.flag1 != 0) {
      flags = group::kFeedBit;
      if (s.pierce != 0) flags |= group::kLowPowerPierceBit;
      if (s.lowPower != 0) flags |= group::kLowPowerCutBit;
    }
    block.U8(group::kFlags, flags);
    block.U8(group::kLead, s.flag2 != 0 ? 1 : 0);
    block.U8(group::kKerfSide, static_cast<std::uint8_t>(s.kFlag));
    block.U8(group::kDirection, static_cast<std::uint8_t>(s.dFlag));
    out += block.bytes();
  }
  return out;
}

// The bytes are built once, before the loop, so each new attempt writes the same content. The host
// paths are looked up again every time, as the user may have changed the disk in between. Abort
// alone gives up.
int WriteGroupFile(DesignDatabase& design, Element* group, PartFileContext& files) {
  std::string name = group->name;
  AppendFileExtension(name, kGroupFileKind);
  const auto folder = GroupFolderPath(group->drive, files.rootDir, group->directory);
  const auto path = GroupFilePath(group->drive, files.rootDir, group->directory, name);
  const std::string shown = path.value_or(ShownGroupPath(group, files, name));
  const std::string bytes = BuildGroupFileBytes(design, group, files);
  for (;;) {
    std::optional<std::filesystem::path> hostFolder = folder ? HostFileFor(*folder) : std::nullopt;
    std::optional<std::filesystem::path> host = path ? HostFileFor(*path) : std::nullopt;
    if (hostFolder && host) {
      MakeFolders(*hostFolder);
      if (WriteFileAtomically(*host, bytes)) {
        // The mark is cleared only after the write succeeded, so a group whose save was given up
        // still counts as changed.
        group->group.flagM = 0;
        return 1;
      }
    }
    std::string text = FormatText(kCantOpenFileBoxText, kCantOpenFileWord, shown);
    if (host) text = WithLinkOrNotAFileLine(text, *host);
    if (Box(design, text, kSaveGroupCaption, MB_ABORTRETRYIGNORE | MB_ICONSTOP | MB_TASKMODAL) == IDABORT) return 0;
  }
}

// Starts with a fresh state and so an empty group chain. A cut-off file, which the other overload
// reports by throwing NestFileEnd, becomes a plain 0 here.
int LoadGroupDefinition(DesignDatabase& design, Element* group, PartFileContext& files) {
  NestLoadState state;
  try {
    return LoadGroupDefinition(design, group, files, state);
  } catch (const NestFileEnd&) {
    return 0;
  }
}

int LoadGroupDefinition(DesignDatabase& design, Element* group, PartFileContext& files, NestLoadState& state) {
  const auto path = GroupFilePath(group->drive, files.rootDir, group->directory, group->name);
  const std::string shown = path.value_or(ShownGroupPath(group, files, group->name));
  // A group that places itself, directly or through others, is refused
  // like a file that cannot be read, saying so.
  const bool cycle = std::any_of(state.groupChain.begin(), state.groupChain.end(),
                                 [&](const std::string& n) { return SameName(n, group->name); });
  std::string bytes;
  for (;;) {
    bool read = false;
    // For a cycle no host path is looked up, so the file is never opened and a retry brings the
    // same message again.
    std::optional<std::filesystem::path> host = path && !cycle ? HostFileFor(*path) : std::nullopt;
    if (host) {
      SharedFile file;
      if (OpenPartFileToRead(file, *host, files)) {
        read = ReadHeaderFirst(file, bytes);
      }
    }
    if (read) break;
    // An earlier "ignore all" answer, kept in the state, skips the group without asking.
    if (state.status == kLoadStatusIgnoreAll) return 0;
    const char* problem = cycle ? kGroupPlacesItselfText : kCantOpenFileText;
    // What stands there and what to do, when that is why it was refused.
    const std::string text =
        host ? WithLinkOrNotAFileLine(FormatText(problem, shown), *host) : FormatText(problem, shown);
    const int answer = files.loadComponentError ? files.loadComponentError(text) : kLoadComponentCancel;
    if (answer == kLoadComponentRetry) continue;
    if (answer == kLoadComponentIgnore) return 0;
    if (answer == kLoadComponentIgnoreAll) {
      state.status = kLoadStatusIgnoreAll;
      return 0;
    }
    if (answer == kLoadComponentCancel) {
      state.status = kLoadStatusCancelled;
      return 0;
    }
  }

  const std::string_view all = bytes;
  if (!AcceptedHeader(all)) {
    Box(design, kNotKorvalineFormatText, files.programTitle, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
    return 0;
  }
  GroupData& g = group->group;
  const std::int32_t members = I32At(all, group::kMembers);
  const std::int32_t segments = I32At(all, group::kSegments);
  g.memberCount = members;
  g.segmentCount = segments;
  g.materialNumber = I16At(all, group::kMaterial);
  const bool custom = U8At(all, group::kCustomPath) == 1;
  g.kerfWidth = MbfAt(all, group::kKerfWidth);
  {
    std::string_view description = all.substr(group::kDescription, group::kDescriptionSize);
    // Without a zero byte find gives npos, and the minimum then cuts the text to the field size
    // less one.
    description = description.substr(0, std::min(description.find('\0'), group::kDescriptionSize - 1));
    group->description = std::string(description);
  }

  Element* nest = design.container;
  // Marks the end of the nest's list before reading: whatever stands after it later belongs to
  // this group. It is null for an empty nest, and the members then start at the nest's first
  // element.
  Element* lastBefore = nest->nest.last;
  const int savedVersion = state.version;
  // Each group file has its own version, so the caller's is set aside while these records are read
  // and put back by finish.
  state.version = I16At(all, group::kVersionAt);
  state.groupChain.push_back(group->name);
  NestRecordReader reader(design, files, state, all, kHeaderSize);
  // Must run exactly once for each name pushed, on success and on a cut-off file alike. Otherwise
  // the chain would keep a name that is no longer being loaded, and the members read so far would
  // stay in the nest.
  auto finish = [&] {
    state.groupChain.pop_back();
    state.version = savedVersion;
    Element* first = lastBefore != nullptr ? lastBefore->next : nest->nest.first;
    if (first != nullptr) MoveToGroupMembers(design, group, first);
  };
  try {
    // Counts that the file cannot hold end the load as a cut-off file does.
    const std::size_t room = (all.size() - kHeaderSize) / kBlockSize;
    // With room for 10 blocks, 11 members are refused before any record is read. The segments are
    // measured later, when the end of the member records is known.
    if (members < 0 || segments < 0 || static_cast<std::size_t>(members) > room) throw NestFileEnd{};
    for (std::int32_t i = 0; i < members && state.status != kLoadStatusCancelled;) {
      const std::string_view block = reader.NextBlock();
      const int code = U8At(block, kCodeAt) & kCodeMask;
      // A member record advances the count by what ReadRecord returns; a block with another code
      // counts as one.
      i += NestRecordReader::IsMemberCode(code) ? reader.ReadRecord(block) : 1;
    }
    finish();
  } catch (const NestFileEnd&) {
    finish();
    throw;
  }
  if (state.status == kLoadStatusCancelled) return 0;
  std::size_t at = reader.position();
  // The minimum keeps the unsigned subtraction from wrapping: with 1000 bytes and a position of
  // 1200 the rest is 0, not a huge number. The throw stands outside the try block because finish
  // has already run, and a second run would take the caller's name off the chain.
  if (static_cast<std::size_t>(segments) > (all.size() - std::min(at, all.size())) / kBlockSize) throw NestFileEnd{};
  for (std::int32_t i = 0; i < segments; ++i) {
    ReadSegment(design, group, all.substr(at, kBlockSize));
    at += kBlockSize;
  }
  // The marks and extents are set last, once members and path are complete; flagM is cleared
  // because the group now matches its file.
  g.flagC = custom ? 1 : 0;
  g.flagM = 0;
  GetGroupExtents(group);
  MarkGroupChains(group);
  return 1;
}

}  // namespace korv
