/*
 * Reads plate types, descriptions and the defining design from component and group file headers,
 * asks the user before a file is overwritten or used on another plate type, and moves or renames
 * component files. The parsers work on header bytes alone, so the reading functions fetch only
 * that much of a file and pass it on. Paths are built as program paths from the current production
 * drive and folder; moves and renames then work on the host paths resolved from them. File work
 * and document work stay apart: after a move or rename the caller brings the document's components
 * into line with the last two functions.
 */
#include "common/filemgr/component_files.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "common/files/component_file_layout.h"
#include "common/files/group_file_layout.h"
#include "common/model/design_database.h"
#include "common/model/element.h"
#include "common/paths/data_paths.h"
#include "common/settings/settings.h"
#include "common/tables/material_tables.h"
#include "platform/binio/binio.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/drive_place.h"
#include "platform/fs/file_ops.h"
#include "platform/fs/regular_file.h"
#include "platform/fs/shared_open.h"
#include "platform/fs/whole_file_read.h"
#include "platform/fs/win_path.h"
#include "platform/text/blanks.h"

namespace korv {
namespace {

// The offset must lie within the bytes, because substr throws beyond the end; callers check the
// header's size or pad it first.
std::int16_t Int16At(std::string_view bytes, std::size_t offset) {
  BinaryReader reader(bytes.substr(offset, 2));
  return reader.I16();
}

// Bytes up to the first zero byte.
std::string CText(std::string_view bytes) { return std::string(bytes.substr(0, bytes.find('\0'))); }

// Opens a program path for reading (others may read and write it too) and
// reads at most `size` bytes; none when it cannot be opened.
std::optional<std::string> ReadHead(const std::string& programPath, std::size_t size) {
  SharedFile probe;
  if (!probe.OpenWin(programPath, FileAccess::Read, FileShare::ReadWrite, FileDisposition::OpenExisting)) {
    return std::nullopt;
  }
  std::string bytes;
  // The result may hold fewer than `size` bytes when the file is short, so callers test or pad its
  // length before they use fixed offsets.
  if (ReadDescriptorHead(probe.fd(), size, bytes) != 0) return std::nullopt;
  return bytes;
}

// ReadHead with the Abort, Retry and Ignore question while the file cannot
// be opened; none after Abort.
std::optional<std::string> ReadHeadAsking(const std::string& programPath, std::size_t size, MessageSink& ui,
                                          const std::string& title) {
  for (;;) {
    if (auto bytes = ReadHead(programPath, size)) return bytes;
    // What stands there and what to do, when that is why it was refused.
    std::string text = FillText(kCantOpenFileText, {programPath});
    if (const auto host = ResolveWinPath(programPath)) text = WithLinkOrNotAFileLine(text, *host);
    int answer = ui.ShowMessageBox(text, title,
                                   kFileMbTaskModal | kFileMbIconStop | kFileMbAbortRetryIgnore);
    // Any answer but Abort goes round again, so the loop ends only with a file that could be read
    // or with Abort.
    if (answer == kFileIdAbort) return std::nullopt;
  }
}

// Drive and root come from the configuration and only the folder from the caller, so a move built
// from two of these places stays within one data tree.
DataTreePlace ProductionPlace(std::string_view folder) {
  const Configuration& config = ProgramConfiguration();
  return {config.user.CurrentProdDrive, config.system.NestRootDir, std::string(folder)};
}

std::optional<std::filesystem::path> HostOf(const std::optional<std::string>& programPath) {
  if (!programPath) return std::nullopt;
  return ResolveWinPath(*programPath);
}

std::optional<std::string> ReadWhole(const std::filesystem::path& host) {
  std::string bytes;
  if (!ReadWholeFile(host, bytes)) return std::nullopt;
  return bytes;
}

// The error code form does not throw; a path that cannot be examined counts as not there.
bool Exists(const std::filesystem::path& host) {
  std::error_code ec;
  return std::filesystem::exists(host, ec);
}

}  // namespace

bool ParseComponentHeaderInfo(std::string_view block1, FileHeaderInfo& info) {
  // Cleared before any check, so a refused header leaves an empty description and plate type 0
  // instead of the values of the file read before.
  info = {};
  if (block1.size() < componentfile::kHeaderBlockSize) return false;
  std::int16_t plate = Int16At(block1, componentfile::kPlateType);
  if (plate == componentfile::kNoPlateType) return false;
  // The two fields are joined before the cut at the first zero byte, since the text may run from
  // one into the other. A text of 80 characters is then shortened to 77.
  std::string description =
      std::string(block1.substr(componentfile::kDescription1, componentfile::kDescriptionFieldSize)) +
      std::string(block1.substr(componentfile::kDescription2, componentfile::kDescriptionFieldSize));
  description = CText(description);
  if (description.size() > kChoiceDescriptionLength) description.resize(kChoiceDescriptionLength);
  info.description = description;
  info.plateType = plate;
  return true;
}

bool ParseGroupHeaderInfo(std::string_view header, FileHeaderInfo& info) {
  info = {};
  if (header.size() < nestfile::kHeaderSize) return false;
  info.plateType = Int16At(header, nestfile::group::kMaterial);
  info.description = CText(header.substr(nestfile::group::kDescription, kChoiceDescriptionLength));
  return true;
}

DefiningDesign ParseDefiningDesign(std::string_view header) {
  namespace layout = componentfile;
  DefiningDesign design;
  // A header too short to hold the version gives three empty texts, and the overwrite question is
  // then asked with blanks in their place.
  if (header.size() < layout::kVersionAt + 2) return design;
  std::int16_t version = Int16At(header, layout::kVersionAt);
  auto text = [](std::string_view field) { return std::string(TrimTrailingBlanks(CText(field))); };
  if (version < layout::kVersion) {
    design.drive = text(header.substr(layout::kOldDesignDrive, layout::kOldDesignDriveSize));
    design.directory = text(header.substr(layout::kOldDesignDirectory, layout::kOldDesignDirectorySize));
    design.name = text(header.substr(layout::kOldDesignName, layout::kOldDesignNameSize));
    return design;
  }
  if (header.size() < 2 * layout::kHeaderBlockSize) return design;
  // Block 2 holds the three texts in the bytes that follow the tag of each
  // of its records.
  std::string payload;
  std::string_view block2 = header.substr(layout::kHeaderBlockSize, layout::kHeaderBlockSize);
  for (std::size_t i = 0; i < block2.size(); ++i) {
    // The position within the record tells tag from text: the first kTagSize bytes of each record
    // are skipped and the rest joined, which undoes the way the component writer spreads the three
    // texts around its tags. Without this a tag would land in the middle of a drive, directory or
    // name.
    if (i % layout::kRecordSize >= layout::kTagSize) payload += block2[i];
  }
  const std::string_view texts = payload;
  design.drive = text(texts.substr(0, layout::kDesignTextSize));
  design.directory = text(texts.substr(layout::kDesignTextSize, layout::kDesignTextSize));
  design.name = text(texts.substr(2 * layout::kDesignTextSize, layout::kDesignTextSize));
  return design;
}

int ReadComponentFileInfo(std::string_view name, FileHeaderInfo& info) {
  info = {};
  auto path = DataFilePath(name, kComponentFileKind);
  if (!path) return 0;
  auto bytes = ReadHead(*path, componentfile::kHeaderBlockSize);
  return bytes && ParseComponentHeaderInfo(*bytes, info) ? 1 : 0;
}

int ReadGroupFileInfo(std::string_view name, FileHeaderInfo& info) {
  info = {};
  auto path = DataFilePath(name, kGroupFileKind);
  if (!path) return 0;
  auto bytes = ReadHead(*path, nestfile::kHeaderSize);
  return bytes && ParseGroupHeaderInfo(*bytes, info) ? 1 : 0;
}

int ConfirmComponentOverwrite(std::string_view name, MessageSink& ui, const std::string& title) {
  auto path = DataFilePath(name, kComponentFileKind);
  if (!path) return 0;
  auto host = ResolveWinPath(*path);
  // With nothing to overwrite there is no question, and the header is not read.
  if (!host || !Exists(*host)) return 1;
  // Two blocks are asked for because newer versions keep the defining design in the second one; an
  // older file that ends sooner can still be parsed from the first.
  auto header = ReadHeadAsking(*path, 2 * componentfile::kHeaderBlockSize, ui, title);
  if (!header) return 0;
  DefiningDesign design = ParseDefiningDesign(*header);
  int answer = ui.ShowMessageBox(FillText(kOverwriteDefinedText, {name, design.drive, design.directory, design.name}),
                                 title, kFileMbTaskModal | kFileMbIconExclamation | kFileMbYesNo);
  return answer == kFileIdYes ? 1 : 0;
}

int ConfirmPlateType(std::string_view name, std::int32_t plateType, bool group, MessageSink& ui,
                     const std::string& title) {
  auto path = DataFilePath(name, group ? kGroupFileKind : kComponentFileKind);
  if (!path) return 0;
  std::size_t size = group ? nestfile::kHeaderSize : componentfile::kHeaderBlockSize;
  auto header = ReadHeadAsking(*path, size, ui, title);
  if (!header) return 0;
  // A short file is padded with zero bytes so the field can be read at its fixed offset; a plate
  // type beyond its end then reads as 0.
  header->resize(size, '\0');
  std::int16_t filePlate = Int16At(*header, group ? nestfile::group::kMaterial : componentfile::kPlateType);
  // A component without a plate type fits any plate and raises no question. Groups have no such
  // exception: their number must match.
  if (filePlate == plateType || (!group && filePlate == componentfile::kNoPlateType)) return 1;
  const UserSettings& user = ProgramConfiguration().user;
  // A material with no description leaves the quotes in the question empty; the user is still
  // asked.
  std::string description =
      FormatMaterialDescription(user.CurrentProdDrive, user.CurrentProdDir, filePlate, 0).value_or("");
  int answer = ui.ShowMessageBox(FillText(group ? kGroupPlateText : kComponentPlateText, {name, description}), title,
                                 kFileMbTaskModal | kFileMbIconExclamation | kFileMbYesNo);
  return answer == kFileIdYes ? 1 : 0;
}

int MoveComponentFile(std::string_view targetFolder, std::string_view name, MessageSink& ui) {
  const std::string& sourceFolder = ProgramConfiguration().user.CurrentProdDir;
  // A move onto its own folder would replace the file by itself and then
  // delete it.
  if (SameFileName(sourceFolder, targetFolder)) return 1;
  auto source = HostOf(ComponentMovePath(ProductionPlace(sourceFolder), name));
  auto target = HostOf(ComponentMovePath(ProductionPlace(targetFolder), name));
  if (!source || !target) return 1;
  // Looked up once, and the answer decides the way below: a confirmed replacement is written over
  // the target, while a target believed free is only filled by steps that refuse to replace.
  bool replace = Exists(*target);
  if (replace) {
    int answer = ui.ShowMessageBox(FillText(kMoveOverwriteText, {name, targetFolder}), kMoveFileCaption,
                                   kFileMbIconQuestion | kFileMbYesNo);
    if (answer != kFileIdYes) return 1;
  }
  if (!replace) {
    MoveResult moved = MoveFileNoReplace(*source, *target);
    if (moved == MoveResult::Moved) return 0;
    // Results other than Moved and Failed end the move here, so a target that turned up after the
    // check is not overwritten by the copy below.
    if (moved != MoveResult::Failed) return 1;
    // Another file system: copy below, then remove the source.
  }
  auto bytes = ReadWhole(*source);
  if (!bytes) return 1;
  if (replace) {
    // The old target is replaced in one step by the complete new bytes; if the write fails the
    // source is still in place.
    if (!WriteFileAtomically(*target, *bytes)) return 1;
  } else {
    // The copy is made complete under a name of its own and only then
    // given the target's name, never over a file that appeared meanwhile.
    std::filesystem::path staging = target->parent_path() / (target->filename().string() + ".moving");
    // For a file PART.X the copy is first written as PART.X.moving in the target folder. A file
    // already bearing that name stops the move, as it may belong to someone else.
    if (Exists(staging) || !WriteFileAtomically(staging, *bytes)) return 1;
    if (MoveFileNoReplace(staging, *target) != MoveResult::Moved) {
      std::error_code ec;
      // Only the staging copy is removed; the source has not been touched yet.
      RemoveBeneathDrive(staging, ec);
      return 1;
    }
  }
  std::error_code ec;
  // The source goes last. If it cannot be removed the move is reported as failed although the
  // target is complete, and both files remain.
  return RemoveBeneathDrive(*source, ec) ? 0 : 1;
}

int RenameComponentFile(std::string_view oldName, std::string_view newName) {
  DataTreePlace place = ProductionPlace(ProgramConfiguration().user.CurrentProdDir);
  auto from = HostOf(ComponentMovePath(place, oldName));
  auto to = HostOf(ComponentMovePath(place, newName));
  if (!from || !to) return 0;
  // Both names lie in the same folder, so there is no copying fallback as in a move. The
  // document's components keep the old name until RenameDocumentComponents runs.
  return MoveFileNoReplace(*from, *to) == MoveResult::Moved ? 1 : 0;
}

void RenameDocumentComponents(std::string_view oldName, std::string_view newName, DesignDatabase& design) {
  bool any = false;
  for (Element* e = design.first; e != nullptr; e = e->next) {
    if (e->kind == kComponentKind && SameFileName(e->name, oldName)) {
      e->name = std::string(newName);
      any = true;
    }
  }
  // The flag is only ever set here, so a document without a matching component keeps whatever
  // modified state it had.
  if (any) design.modified = 1;
}

// Goes with a successful MoveComponentFile: otherwise the components would go on naming the folder
// the file has left.
void SetComponentDirectory(std::string_view name, std::string_view folder, DesignDatabase& design) {
  bool any = false;
  for (Element* e = design.first; e != nullptr; e = e->next) {
    if (e->kind == kComponentKind && SameFileName(e->name, name)) {
      e->directory = std::string(folder);
      any = true;
    }
  }
  if (any) design.modified = 1;
}

}  // namespace korv
