/*
 * Saves a nest to its file and loads it back, keeping that file open and unshared through the
 * handle DataFile() returns. A save first settles which file it may write, then builds the bytes
 * in memory, replaces the file whole and takes hold of the new one. A load opens the file, checks
 * the header before reading the body, fills the current nest's header fields, reads records up to
 * the stored count and then repairs the nest. The header check has to come first, because reading
 * the header changes the design at once and relies on its full length.
 */
#include "nest/files/nest_file.h"

#include <cmath>
#include <cstring>
#include <filesystem>

#include "common/annot/texts.h"
#include "common/annot_core/frame_services.h"
#include "common/files/design_file.h"
#include "common/instances/refresh.h"
#include "common/model/tolerances.h"
#include "common/sequence/cutting_sequence_ends.h"
#include "common/model/active_set.h"
#include "common/paths/data_paths.h"
#include "common/settings/data_file.h"
#include "common/view/view_mapping.h"
#include "nest/edit/lead_restore.h"
#include "nest/files/group_file.h"
#include "nest/files/mbf_fields.h"
#include "nest/files/nest_file_layout.h"
#include "nest/files/nest_records.h"
#include "nest/model/nest_display.h"
#include "nest/model/nest_model.h"
#include "nest/path/moves.h"
#include "nest/path/nest_order.h"
#include "nest/kerf/kerf.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/data_tree_path.h"
#include "platform/fs/regular_file.h"
#include "platform/fs/whole_file_read.h"
#include "platform/fs/write_protection.h"
#include "platform/text/ansi_case.h"
#include "platform/text/blanks.h"

namespace korv {

using namespace nestfile;

namespace {

int Box(DesignDatabase& design, const std::string& text, const char* caption, unsigned style) {
  MessageSink* messages = design.program->messages;
  // With no message sink the answer is IDABORT, which is what ends the retry loops of the save and
  // the load when nobody can be asked.
  return messages != nullptr ? messages->ShowMessageBox(text, caption, style) : IDABORT;
}

// Path for messages. It is built apart from NestFilePath, so a box can still name the file when
// that function gives no path.
std::string ShownPath(const Element* header, const PartFileContext& files) {
  return UpperAscii(DataTreePath(header->drive, files.rootDir)
                       .Production()
                       .Directory(header->directory)
                       .Folder(DataFolder::Nest)
                       .File(header->name)
                       .AsWritten());
}

// The text ends at the first zero byte, or at the end of the field if there is none, and then
// loses its trailing blanks: "AB", two spaces, a zero and leftovers give "AB".
std::string TrimmedText(std::string_view raw) { return std::string(TrimTrailingBlanks(raw.substr(0, raw.find('\0')))); }

std::string HeaderBytes(const Element* header, const ViewWindow& view) {
  const NestData& n = header->nest;
  const std::uint32_t count = static_cast<std::uint32_t>(n.count) + kCountBias;
  // Bytes not set below stay spaces. That includes the datum flag, so a header written here reads
  // back as having no datum.
  Block block(kHeaderSize, ' ');
  block.U8(header::kMark, kMarkValue);
  // The biased count is split into two 16-bit words: 70000 + 5 = 70005 is stored as high 1 and low
  // 4469, since 65536 + 4469 = 70005.
  block.I16(header::kCountHigh, static_cast<std::int16_t>(count >> 16));
  block.U8(header::kLooping, n.looping != 0 ? 1 : 0);
  block.I16(header::kSmallFirst, static_cast<std::int16_t>(n.patternColumns));
  block.I16(header::kSmallSecond, static_cast<std::int16_t>(n.patternRows));
  block.Raw(header::kSecondText, NestSecondText(header));
  block.I16(header::kVersionAt, kVersion);
  block.I16(header::kMaterial, static_cast<std::int16_t>(n.materialNumber));
  block.I16(header::kCountLow, static_cast<std::int16_t>(count & 0xFFFF));
  block.U8(header::kUnits, kMillimetres);
  block.Mbf(header::kPlateX, n.size[0]);
  block.Mbf(header::kPlateY, n.size[1]);
  block.Mbf(header::kThickness, n.size[2]);
  // The program id's bytes after its terminator are zeros, so a save is
  // reproducible.
  char id[header::kTextSize] = {};
  const std::string_view programId = NestProgramId(header);
  // A longer id is cut to the 14 bytes of the field. An id of exactly 14 has no terminator, which
  // TrimmedText accepts.
  std::memcpy(id, programId.data(), std::min(programId.size(), header::kTextSize));
  block.Raw(header::kProgramId, std::string_view(id, header::kTextSize));
  block.Mbf(header::kViewLeft, view.left);
  block.Mbf(header::kViewBottom, view.bottom);
  block.Mbf(header::kViewRight, view.right);
  block.Mbf(header::kViewTop, view.top);
  const std::string_view filler(reinterpret_cast<const char*>(header::kDatumFiller), sizeof header::kDatumFiller);
  block.Raw(header::kDatumX, filler);
  block.Raw(header::kDatumY, filler);
  std::uint8_t bits = 0;
  // This bit is stored inverted, so a clear bit means the plate is marked first. With marking
  // first, tracing and punching all features on, the byte is 0x02 | 0x08 = 0x0A.
  if (n.markPlateFirst != 1) bits |= header::kMarkPlateNotFirst;
  if (n.tracePlateOutline == 1) bits |= header::kTracePlate;
  if (n.prePiercePlate == 1) bits |= header::kPrePierce;
  if (n.punchAllFeatures == 1) bits |= header::kPunchAll;
  if (n.punchPlateFirst == 1) bits |= header::kPunchPlateFirst;
  block.U8(header::kOptions, bits);
  return block.bytes();
}

// What the load still needs after ReadHeader has put the other header fields straight into the
// nest.
struct HeaderFacts {
  int version = 0;
  std::int64_t count = 0;
  bool datum = false;
  Point datumPoint{};
  ViewWindow view;
};

// Needs a current nest header and bytes that AcceptedHeader has passed: the datum flag is indexed
// without a length check, and the nest is changed from the first lines on.
HeaderFacts ReadHeader(DesignDatabase& design, std::string_view bytes) {
  HeaderFacts facts;
  Element* header = CurrentNestHeader(design);
  NestData& n = header->nest;
  facts.version = I16At(bytes, header::kVersionAt);
  SetNestSecondText(header, TrimmedText(bytes.substr(header::kSecondText, header::kTextSize)));
  n.looping = U8At(bytes, header::kLooping) == 1 ? 1 : 0;
  // Values of 1000 or more in size become 0. A field left as two spaces reads as 0x2020 = 8224 and
  // so gives 0. Widening to int first keeps abs defined for -32768.
  const auto small = [](std::int16_t v) { return std::abs(static_cast<int>(v)) < 1000 ? v : 0; };
  n.patternColumns = small(I16At(bytes, header::kSmallFirst));
  n.patternRows = small(I16At(bytes, header::kSmallSecond));
  // The low word is taken unsigned for the 32-bit count; a signed read would lose 65536 once the
  // word reaches 32768.
  const std::int64_t low = U16At(bytes, header::kCountLow);
  // The count's form depends on the version: up to version 4 it is one signed word, with 7 taken
  // off for version -1 and 6 for the others. A stored 16 thus means 9 or 10. Version 5 adds the
  // high word: 1 and 4469 give 65536 + 4469 - 6 = 69999. A small stored word can make the result
  // negative, and then no record is read.
  if (facts.version == -1) {
    facts.count = I16At(bytes, header::kCountLow) - 7;
  } else if (facts.version <= 4) {
    facts.count = I16At(bytes, header::kCountLow) - 6;
  } else {
    facts.count = (static_cast<std::int64_t>(I16At(bytes, header::kCountHigh)) << 16) + low - 6;
  }
  n.size[0] = MbfAt(bytes, header::kPlateX);
  n.size[1] = MbfAt(bytes, header::kPlateY);
  n.size[2] = MbfAt(bytes, header::kThickness);
  BuildPlateOutline(design);
  // The material field is not read for version -1: the number is set to 0 and the density is given
  // here directly.
  if (facts.version == -1) {
    n.materialNumber = 0;
    n.density = 7.85e-6;
    SetNestWeightFactors(header);
  } else {
    n.materialNumber = I16At(bytes, header::kMaterial);
    SetNestMaterialValues(header);
  }
  SetNestProgramId(header, TrimmedText(bytes.substr(header::kProgramId, header::kTextSize)));
  const std::uint8_t bits = U8At(bytes, header::kOptions);
  n.markPlateFirst = (bits & header::kMarkPlateNotFirst) == 0 ? 1 : 0;
  n.tracePlateOutline = (bits & header::kTracePlate) != 0 ? 1 : 0;
  n.prePiercePlate = (bits & header::kPrePierce) != 0 ? 1 : 0;
  n.punchAllFeatures = (bits & header::kPunchAll) != 0 ? 1 : 0;
  n.punchPlateFirst = (bits & header::kPunchPlateFirst) != 0 ? 1 : 0;
  facts.view = {MbfAt(bytes, header::kViewLeft), MbfAt(bytes, header::kViewBottom), MbfAt(bytes, header::kViewRight),
                MbfAt(bytes, header::kViewTop)};
  facts.datum = bytes[header::kDatumFlag] == header::kDatumFlagValue;
  if (facts.datum) facts.datumPoint = {MbfAt(bytes, header::kDatumX), MbfAt(bytes, header::kDatumY)};
  n.hasDatum = facts.datum ? 1 : 0;
  n.datum = facts.datumPoint;
  return facts;
}

// Whether the file's first bytes are a nest file's header of a version this
// reader knows.
bool AcceptedHeader(std::string_view bytes) {
  // The length is tested first, so the mark and version are not looked for in a short file.
  if (bytes.size() < kHeaderSize || bytes[header::kMark] != kMarkValue) return false;
  const int version = I16At(bytes, header::kVersionAt);
  return version >= kOldestVersion && version <= kVersion;
}

// What the reader repairs in a freshly read nest.
void RepairLoadedNest(DesignDatabase& design, int version) {
  MoveArchivedToFront(design);
  // The added moves have to be in the list before the chain, snap and renumber steps below run
  // over it.
  if (version <= 4) InsertMissingMoves(nullptr, design);
  Element* header = CurrentNestHeader(design);
  for (Element* e = header->nest.first; e != nullptr; e = e->next) {
    // Lead repair applies to placed components; elements with no definition, or with one of
    // another kind such as a group, are passed over.
    if (e->kind != kNestElemKind || e->nestElem.definition == nullptr ||
        e->nestElem.definition->kind != kComponentKind) {
      continue;
    }
    RefreshInstance(e);
    if (InstanceLeadPointOnProfile(e, design, kCoincidenceTolerance)) continue;
    // A non-zero low byte of the type means the instance carries its own lead-in. Otherwise the
    // leads of the definition's first element are used, and the change below then reaches every
    // instance that shares the definition.
    const bool own = (e->nestElem.leadIn.type & 0xFF) != 0;
    Element* first = e->nestElem.definition->cmp.first;
    if (!own && first == nullptr) continue;
    const LeadInRecord& in = own ? e->nestElem.leadIn : first->cmpElem.leadIn;
    LeadOutRecord& out = own ? e->nestElem.leadOut : first->cmpElem.leadOut;
    // The lead-out is cleared to none and made to end where the lead-in enters. The lead-in is a
    // separate record, so clearing the lead-out leaves the entry point intact.
    out = LeadOutRecord{};
    out.type = kLeadOutNone;
    out.end = in.entry;
  }
  MarkInstanceChains(design, true);
  SnapMovesToGroupInstances(design);
  RenumberNest(design);
  ClearActiveSet(nullptr, design);
}

}  // namespace

std::optional<std::string> NestFilePath(const Element* header, const PartFileContext& files) {
  auto path = DataFilePath(DataTreePlace{header->drive, files.rootDir, header->directory}, header->name,
                           kNestFileKind);
  if (!path) return std::nullopt;
  return UpperAscii(*path);
}

std::string BuildNestFileBytes(DesignDatabase& design, Element* header, PartFileContext& files,
                               const ViewWindow& view) {
  // The flags are brought up to date before any record is written. An empty nest has no last
  // element to start from.
  if (header->nest.last != nullptr) UpdateMoveChainFlags(header->nest.last);
  std::string out = HeaderBytes(header, view);
  NestRecordWriter writer(design, files, out);
  writer.WriteDimensionSettingsRecord();
  writer.WriteNestOptionsRecord(header);
  // The records hold the nominal geometry.
  NestKerfPause kerf(design);
  for (Element* e = header->nest.first; e != nullptr; e = e->next) writer.WriteNestRecord(e);
  return out;
}

int WriteNestFile(DesignDatabase& design, Element* header, PartFileContext& files) {
  const auto path = NestFilePath(header, files);
  const std::string shown = path.value_or(ShownPath(header, files));
  std::optional<std::filesystem::path> host;
  // Saved under another name: the file held so far is given back when the
  // write fails.
  SharedFile previous;
  // Leaving the loop by break always means host is set, which the code after it relies on. Retry
  // and Ignore both go round again and look the path up afresh; Abort gives up.
  for (;;) {
    host = path ? HostFileFor(*path) : std::nullopt;
    SharedFile& held = DataFile();
    // The nest's own file is recognised before any open is tried, because an unshared open would
    // run into the hold this program already has.
    if (host && held.is_open() && held.path() == *host) {
      // The nest on screen holds its file: it is written over unless it
      // was marked read-only since.
      if (!IsWriteProtected(*host)) break;
    } else if (host) {
      SharedFile file;
      // Opening the existing file for writing without sharing shows that it can be written and
      // that nobody else has it, and keeps others out during the save.
      if (file.Open(*host, FileAccess::ReadWrite, FileShare::None, FileDisposition::OpenExisting)) {
        // The old handle is moved out before the new one takes its place; otherwise there would be
        // nothing to give back after a failed write.
        previous = std::move(held);
        held = std::move(file);
        break;
      }
      // A new nest is not made under its name until it is written whole, so
      // a failed or cut-short first save leaves no empty nest behind.
      if (file.error() == OpenError::NotFound) break;
      if (file.error() == OpenError::SharingViolation) {
        Box(design, kFileInUseText, kSaveNestCaption, MB_OK | MB_ICONSTOP);
        return 0;
      }
    }
    std::string text = FormatText(kCantOpenFileBoxText, kCantOpenFileWord, shown);
    if (host) text = WithLinkOrNotAFileLine(text, *host);
    if (Box(design, text, kSaveNestCaption, MB_ABORTRETRYIGNORE | MB_ICONSTOP | MB_TASKMODAL) == IDABORT) return 0;
  }
  // Built once the target is settled, because building can also write changed group files, which
  // should not happen for a save the user gives up.
  const std::string bytes = BuildNestFileBytes(design, header, files, files.view);
  if (!WriteFileAtomically(*host, bytes)) {
    // previous is open only if the save switched from another file. For a new file or the same
    // one, the handle held before is still in place and needs no restoring.
    if (previous.is_open()) {
      CloseDataFile();
      DataFile() = std::move(previous);
    }
    Box(design, WithLinkOrNotAFileLine(FormatText(kCantWriteFileText, shown), *host), kSaveNestCaption,
        MB_OK | MB_ICONSTOP);
    return 0;
  }
  // The held handle still names the replaced file: hold the new one.
  SharedFile reopened;
  if (reopened.Open(*host, FileAccess::ReadWrite, FileShare::None, FileDisposition::OpenExisting)) {
    DataFile() = std::move(reopened);
  } else {
    // The save has succeeded even if the new file cannot be held, so the stale handle is dropped
    // and the result is still 1.
    CloseDataFile();
  }
  design.modified = 0;
  return 1;
}

int LoadNestFileBytes(DrawSink* dc, DesignDatabase& design, std::string_view bytes, PartFileContext& files,
                      bool* versionRefused) {
  if (versionRefused != nullptr) *versionRefused = false;
  if (!AcceptedHeader(bytes)) {
    if (versionRefused != nullptr) *versionRefused = true;
    return 0;
  }
  const HeaderFacts facts = ReadHeader(design, bytes);
  if (files.zoomToWindow) files.zoomToWindow(facts.view);
  Element* header = CurrentNestHeader(design);
  if (dc != nullptr && header->nest.first != nullptr) {
    Frame().PostCommand(kCommandRefresh);
    dc->DrawElement(design, *header->nest.first, kPenByState);
  }
  if (facts.datum) {
    Element* start = CreateStartMarker(design, facts.datumPoint, PixelsToWorldLength(kDatumMarkerPixels));
    if (start != nullptr && dc != nullptr) dc->DrawElement(design, *start, kPenByState);
  }

  NestLoadState state;
  state.dc = dc;
  state.version = facts.version;
  // Both flags are cleared so that an answer given during an earlier load does not carry over into
  // this one.
  files.ignoreAllComponentErrors = false;
  files.loadCancelled = false;
  NestRecordReader reader(design, files, state, bytes, kHeaderSize);
  try {
    std::int64_t i = 0;
    bool first = true;
    // i advances by what ReadRecord returns, not by one per block. Up to version 4, a count of 0
    // still gets one block tried: a stored 6 in version 4 gives 0, yet a record may follow. In
    // version 5 a count of 0 reads nothing.
    while ((i < facts.count || (first && facts.version <= 4 && facts.count == 0)) &&
           state.status != kLoadStatusCancelled) {
      std::string_view block;
      try {
        block = reader.NextBlock();
      } catch (const NestFileEnd&) {
        // With a count of 0 the end of the file is an expected result of that trial block.
        // Otherwise the exception goes on to the outer handler, which also keeps what was read.
        if (first && facts.count == 0) break;
        throw;
      }
      first = false;
      i += reader.ReadRecord(block);
    }
  } catch (const NestFileEnd&) {
    // A cut-off file: what was read stays.
  }
  files.ignoreAllComponentErrors = false;
  // A cancelled load returns before the repairs, while a cut-off file goes through them like a
  // complete one.
  if (state.status == kLoadStatusCancelled) return 0;
  RepairLoadedNest(design, facts.version);
  return 1;
}

int ReadNestFile(DrawSink* dc, DesignDatabase& design, PartFileContext& files) {
  Element* header = CurrentNestHeader(design);
  if (header == nullptr) return 0;
  const auto path = NestFilePath(header, files);
  const std::string shown = path.value_or(ShownPath(header, files));
  // The mouse stays with the active window and the wait cursor shows
  // until the load is over.
  FrameBusy busy(design.program->status);

  std::optional<std::filesystem::path> host;
  for (;;) {
    host = path ? HostFileFor(*path) : std::nullopt;
    // A failed open leaves its reason in DataFile().error(), which the sharing test below reads. A
    // file in use ends the load without offering a retry.
    if (host && OpenDataFile(path->c_str()) != nullptr) break;
    if (host && DataFile().error() == OpenError::SharingViolation) {
      Box(design, kFileInUseText, kOpenNestCaption, MB_OK | MB_ICONSTOP);
      return 0;
    }
    std::string text = FormatText(kCantOpenFileBoxText, kCantOpenFileWord, shown);
    // Opened to be held for writing: a link at its name is refused.
    if (host) text = WithLinkOrNotAFileLine(text, *host);
    if (Box(design, text, kOpenNestCaption, MB_ABORTRETRYIGNORE | MB_ICONSTOP | MB_TASKMODAL) == IDABORT) return 0;
  }
  // The header first: a file that is no nest file, or one of a version
  // this reader does not know, is refused without its body being read.
  std::string bytes;
  const int fd = DataFile().fd();
  // When the header is not accepted, bytes holds no more than the head, and LoadNestFileBytes
  // refuses it below with the format message. A read error is reported here as a file that cannot
  // be opened.
  if (ReadDescriptorHead(fd, kHeaderSize, bytes) != 0 || (AcceptedHeader(bytes) && ReadWholeDescriptor(fd, bytes) != 0)) {
    CloseDataFile();
    Box(design, FormatText(kCantOpenFileBoxText, kCantOpenFileWord, shown), kOpenNestCaption, MB_OK | MB_ICONSTOP);
    return 0;
  }
  bool versionRefused = false;
  const int read = LoadNestFileBytes(dc, design, bytes, files, &versionRefused);
  if (versionRefused) {
    CloseDataFile();
    Box(design, kNotKorvalineFormatText, kOpenNestCaption, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
    return 0;
  }
  // Not refused and still 0 means the load was cancelled, so the file is let go without another
  // message.
  if (read == 0) {
    CloseDataFile();
    return 0;
  }
  ShowStatusText(design, FormatText(kLoadedNestText, shown));
  // Cleared after the load, since reading and repairing change the design but a nest just loaded
  // counts as unmodified.
  design.modified = 0;
  NestDisplay().refresh = false;
  return 1;
}

void CloseNestFile() { CloseDataFile(); }

bool HoldNestFile(const Element* header, const PartFileContext& files) {
  if (header == nullptr) return false;
  const auto path = NestFilePath(header, files);
  const std::optional<std::filesystem::path> host = path ? HostFileFor(*path) : std::nullopt;
  if (!host) return false;
  // Already holding the right file counts as success, so calling this again does no harm and does
  // not reopen it.
  if (DataFile().is_open() && DataFile().path() == *host) return true;
  return OpenDataFile(path->c_str()) != nullptr;
}

}  // namespace korv
