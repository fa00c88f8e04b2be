#include "tables/table_save.h"

#include <set>

#include "platform/text/ansi_case.h"

namespace korv::tables {
namespace {

// Two records are alike when the file would hold them alike: each is
// formatted as a table of its own.
template <class Record, class Format>
std::function<bool(const Record&, const Record&)> SameInFile(Format format) {
  return [format](const Record& a, const Record& b) {
    std::vector<Record> one{a}, other{b};
    return format(one) == format(other);
  };
}

// No name twice (in capitals, as the editors compare them) and no more
// records than the table holds.
template <class Record, class Name>
std::function<bool(const std::vector<Record>&)> FitsWithNames(std::size_t most, Name name) {
  return [most, name](const std::vector<Record>& table) {
    if (table.size() > most) return false;
    std::set<std::string> seen;
    for (const Record& r : table) {
      if (!seen.insert(UpperAnsi(name(r))).second) return false;
    }
    return true;
  };
}

}  // namespace

TableFileKind<MaterialTypeRecord> MaterialTypesKind() {
  TableFileKind<MaterialTypeRecord> kind;
  kind.read = ReadMaterialTypes;
  kind.replace = [](const std::filesystem::path& file, std::vector<MaterialTypeRecord>& types, std::string* error) {
    return ReplaceMaterialTypes(file, types, error);
  };
  kind.same = SameInFile<MaterialTypeRecord>(
      [](std::vector<MaterialTypeRecord>& one) { return FormatMaterialTypesFile(one); });
  kind.fits = FitsWithNames<MaterialTypeRecord>(kMaxMaterialTypes, [](const MaterialTypeRecord& t) { return t.Code; });
  return kind;
}

TableFileKind<MaterialRecord> MaterialListKind(MaterialListMode mode) {
  TableFileKind<MaterialRecord> kind;
  kind.read = ReadMaterialList;
  kind.replace = [mode](const std::filesystem::path& file, std::vector<MaterialRecord>& materials,
                        std::string* error) { return ReplaceMaterialList(file, materials, mode, error); };
  kind.same = SameInFile<MaterialRecord>(
      [mode](std::vector<MaterialRecord>& one) { return FormatMaterialListFile(one, mode); });
  // A list may name a material twice (a row copied and pasted).
  kind.fits = [](const std::vector<MaterialRecord>& materials) { return materials.size() <= kMaxMaterials; };
  return kind;
}

TableFileKind<ProcessRecord> ProcessTableKind() {
  TableFileKind<ProcessRecord> kind;
  kind.read = ReadProcessDat;
  kind.replace = [](const std::filesystem::path& file, ProcessTable& table, std::string* error) {
    return ReplaceProcessDat(file, table, error);
  };
  kind.same = SameInFile<ProcessRecord>([](ProcessTable& one) { return FormatProcessFile(one); });
  kind.fits = FitsWithNames<ProcessRecord>(kMaxProcesses, [](const ProcessRecord& p) { return p.Name; });
  return kind;
}

}  // namespace korv::tables
