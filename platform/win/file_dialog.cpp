#include "platform/win/file_dialog.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <functional>
#include <filesystem>
#include <vector>

#include "platform/fs/drive_map.h"
#include "platform/fs/wildcard.h"
#include "platform/fs/win_path.h"
#include "platform/win/dialog.h"
#include "platform/win/owned_dialog.h"
#include "platform/win/ui_script.h"
#include "platform/win/window_impl.h"

namespace korv {

namespace {

namespace fs = std::filesystem;

struct Filter {
  std::string description;
  std::string patterns;  // "*.dxf;*.dx"
};

std::vector<Filter> ParseFilters(const char* text) {
  std::vector<std::string> parts;
  if (!text) return {};
  if (std::strchr(text, '|')) {
    std::string all = text;
    std::size_t start = 0;
    for (std::size_t bar = all.find('|'); bar != std::string::npos; bar = all.find('|', start)) {
      parts.push_back(all.substr(start, bar - start));
      start = bar + 1;
    }
    if (start < all.size()) parts.push_back(all.substr(start));
  } else {
    for (const char* p = text; *p; p += std::strlen(p) + 1) parts.emplace_back(p);
  }
  std::vector<Filter> filters;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) filters.push_back({parts[i], parts[i + 1]});
  return filters;
}

QString QtFilter(const Filter& f) {
  QString patterns = ToQt(f.patterns);
  patterns.replace(';', ' ');
  return ToQt(f.description) + " (" + patterns + ")";
}

bool HasExtension(const std::string& name) {
  std::size_t slash = name.find_last_of("\\/:");
  std::size_t dot = name.find_last_of('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

std::string FileNotFoundText(const std::string& path) {
  return path + "\nFile not found.\nPlease verify the correct file name was given.";
}

std::string OffTheDrivesText(const std::string& path) { return path + "\nis not on one of the configured drives."; }

// The toolkit's file dialog speaking the installation's paths: a drive
// path typed in full (c:\nest\user\prod\job1\tape\A.TAP) opens that file,
// or that folder when it names one, and the mapped drives are offered by
// their letters beside the folders.
class DriveFileDialog : public QFileDialog {
 public:
  DriveFileDialog(QWidget* parent, const QString& caption, const QString& folder, bool save)
      : QFileDialog(parent, caption, folder), save_(save) {
    setOption(QFileDialog::DontUseNativeDialog, true);
    OfferDrives();
  }

  // The drive path typed, when one was (empty when the dialog's own choice
  // stands).
  const std::string& TypedWinPath() const { return typedWinPath_; }

  void accept() override {
    auto* edit = findChild<QLineEdit*>("fileNameEdit");
    const std::string typed = edit ? FromQt(edit->text().trimmed()) : std::string();
    if (!HasDriveLetter(typed)) {
      DropFoldersSelectedBesideAFile();
      QFileDialog::accept();
      return;
    }
    std::optional<fs::path> host = ResolveWinPath(typed);
    std::error_code error;
    if (!host) {
      QMessageBox::warning(this, windowTitle(), ToQt(OffTheDrivesText(typed)));
      return;
    }
    if (fs::is_directory(*host, error)) {
      setDirectory(QString::fromStdString(host->string()));
      edit->clear();
      return;
    }
    if (!save_ && !fs::is_regular_file(*host, error)) {
      QMessageBox::warning(this, windowTitle(), ToQt(FileNotFoundText(typed)));
      return;
    }
    typedWinPath_ = typed;
    QDialog::accept();
  }

 private:
  // The toolkit's completion selects in the list each folder of a path
  // typed into the name field, and lets go of it again only while the field
  // holds the keys; then the file at the path's end is selected beside it.
  // The toolkit takes the first of them, goes into the folder and empties
  // the field. Clicks select one row, so a file beside a folder is always
  // the name typed: the folder goes.
  void DropFoldersSelectedBesideAFile() {
    auto* list = findChild<QListView*>("listView");
    QItemSelectionModel* selection = list ? list->selectionModel() : nullptr;
    if (!selection) return;
    const QModelIndexList rows = selection->selectedRows();
    auto isFolder = [](const QModelIndex& row) {
      return QFileInfo(row.data(QFileSystemModel::FilePathRole).toString()).isDir();
    };
    if (std::all_of(rows.begin(), rows.end(), isFolder)) return;
    for (const QModelIndex& row : rows) {
      if (isFolder(row)) selection->select(row, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
  }

  // The drives first in the list of places, each shown by its letter.
  void OfferDrives() {
    QList<QUrl> places;
    for (char letter : GetLogicalDriveLetters()) {
      std::optional<fs::path> root = DriveRootFor(letter);
      std::error_code error;
      if (!root || !fs::is_directory(*root, error)) continue;
      const QUrl url = QUrl::fromLocalFile(QString::fromStdString(fs::weakly_canonical(*root, error).string()));
      places << url;
      driveNames_.emplace_back(url, QString(QChar(letter)) + ":");
    }
    for (const QUrl& place : sidebarUrls()) {
      if (!places.contains(place)) places << place;
    }
    setSidebarUrls(places);
    if (auto* sidebar = findChild<QListView*>("sidebar")) {
      NameAlways(sidebar->model(), [this](const QUrl& url) {
        for (const auto& [drive, name] : driveNames_) {
          if (drive == url) return name;
        }
        return QString();
      });
    }
    // The folder shown, and the folders above it in its drop-down list, by
    // their drive paths.
    if (auto* lookIn = findChild<QComboBox*>("lookInCombo")) {
      NameAlways(lookIn->model(), [](const QUrl& url) {
        return ToQt(WinPathOfHostPath(url.toLocalFile().toStdString()));
      });
    }
  }

  // The toolkit names each place of `model` after its folder, again
  // whenever the folder or the list changes; `name` gives the name shown
  // instead (empty: the toolkit's stands).
  void NameAlways(QAbstractItemModel* model, const std::function<QString(const QUrl&)>& name) {
    if (!model) return;
    auto rename = [this, model, name] {
      if (naming_) return;
      naming_ = true;
      // The role the toolkit's lists of places keep each place's address in.
      constexpr int kUrlRole = Qt::UserRole + 1;
      for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const QString shown = name(model->data(index, kUrlRole).toUrl());
        if (!shown.isEmpty() && model->data(index, Qt::DisplayRole).toString() != shown) {
          model->setData(index, shown, Qt::DisplayRole);
        }
      }
      naming_ = false;
    };
    QObject::connect(model, &QAbstractItemModel::dataChanged, this, rename);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, this, rename);
    QObject::connect(model, &QAbstractItemModel::modelReset, this, rename);
    rename();
  }

  bool save_;
  bool naming_ = false;
  std::vector<std::pair<QUrl, QString>> driveNames_;
  std::string typedWinPath_;
};

bool FillRecord(OPENFILENAME* settings, const std::string& path, std::size_t separator);

// Completes the record from a chosen Windows path.
bool Deliver(OPENFILENAME* settings, std::string path, bool save) {
  if (settings->lpstrDefExt && *settings->lpstrDefExt && !HasExtension(path)) {
    path += std::string(".") + settings->lpstrDefExt;
  }
  std::optional<fs::path> host = ResolveWinPath(path);
  if (!host) return false;
  std::error_code error;
  bool exists = fs::exists(*host, error);
  if (!save && (settings->Flags & OFN_FILEMUSTEXIST) && !exists) {
    std::string text = FileNotFoundText(path);
    MessageBox(settings->hwndOwner, text.c_str(), settings->lpstrTitle ? settings->lpstrTitle : "Open",
               MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if ((settings->Flags & OFN_PATHMUSTEXIST) && !fs::is_directory(host->parent_path(), error)) return false;
  if (save && (settings->Flags & OFN_OVERWRITEPROMPT) && exists) {
    std::string text = path + " already exists.\nDo you want to replace it?";
    if (MessageBox(settings->hwndOwner, text.c_str(), settings->lpstrTitle ? settings->lpstrTitle : "Save As",
                   MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) {
      return false;
    }
  }
  return FillRecord(settings, path, path.find_last_of("\\:"));
}

// Completes the record from a file the user chose outside the mapped
// drives, named by its host path: read where it lies, as the user's own
// choice.
bool DeliverHostFile(OPENFILENAME* settings, const std::string& hostPath) {
  std::error_code error;
  if (!fs::is_regular_file(hostPath, error)) {
    MessageBox(settings->hwndOwner, FileNotFoundText(hostPath).c_str(), settings->lpstrTitle ? settings->lpstrTitle : "Open",
               MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  return FillRecord(settings, hostPath, hostPath.find_last_of('/'));
}

// Puts the chosen path, the offsets of its name and extension and the name
// alone into the record; `separator` is where the path's last separator
// stands (npos for none).
bool FillRecord(OPENFILENAME* settings, const std::string& path, std::size_t separator) {
  if (!settings->lpstrFile || path.size() + 1 > settings->nMaxFile) return false;
  std::memcpy(settings->lpstrFile, path.c_str(), path.size() + 1);
  std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
  settings->nFileOffset = static_cast<unsigned short>(nameStart);
  std::size_t dot = path.find_last_of('.');
  settings->nFileExtension =
      static_cast<unsigned short>(dot != std::string::npos && dot >= nameStart ? dot + 1 : path.size());
  if (settings->lpstrFileTitle && settings->nMaxFileTitle > 0) {
    std::string name = path.substr(nameStart);
    std::size_t n = std::min<std::size_t>(name.size(), settings->nMaxFileTitle - 1);
    std::memcpy(settings->lpstrFileTitle, name.data(), n);
    settings->lpstrFileTitle[n] = '\0';
  }
  return true;
}

// The dialog as the tests see it offered.
ShownFileDialog Shown(const OPENFILENAME* settings, bool save, const std::vector<Filter>& filters) {
  ShownFileDialog shown;
  shown.save = save;
  shown.owner = settings->hwndOwner;
  shown.title = settings->lpstrTitle ? settings->lpstrTitle : "";
  for (const Filter& f : filters) shown.filter += f.description + "|" + f.patterns + "|";
  shown.filterIndex = settings->nFilterIndex;
  shown.initialDir = settings->lpstrInitialDir ? settings->lpstrInitialDir : "";
  shown.fileName = settings->lpstrFile ? settings->lpstrFile : "";
  shown.defaultExtension = settings->lpstrDefExt ? settings->lpstrDefExt : "";
  shown.flags = settings->Flags;
  return shown;
}

// True when the file type lists the file: one of its ';'-separated
// patterns matches the name, letters compared without regard to case.
bool Lists(const Filter& filter, const std::string& winPath) {
  std::size_t slash = winPath.find_last_of("\\:");
  std::string name = slash == std::string::npos ? winPath : winPath.substr(slash + 1);
  std::size_t start = 0;
  while (start <= filter.patterns.size()) {
    std::size_t end = filter.patterns.find(';', start);
    if (end == std::string::npos) end = filter.patterns.size();
    if (MatchesWildcard(filter.patterns.substr(start, end - start), name)) return true;
    start = end + 1;
  }
  return false;
}

bool Run(OPENFILENAME* settings, bool save) {
  if (!settings) return false;
  EnsureApplication();
  UiScript& script = Script();
  std::vector<Filter> filters = ParseFilters(settings->lpstrFilter);
  if (script.active) {
    script.fileDialogs.push_back(Shown(settings, save, filters));
    if (script.fileAnswers.empty()) {
      script.failures.push_back(save ? "unexpected save-as dialog" : "unexpected open dialog");
      return false;
    }
    FileAnswer answer = script.fileAnswers.front();
    script.fileAnswers.pop_front();
    if (answer.filterIndex != 0) settings->nFilterIndex = answer.filterIndex;
    if (!answer.confirm) return false;
    std::size_t index = settings->nFilterIndex;
    if (!save && index >= 1 && index <= filters.size() && !Lists(filters[index - 1], answer.winPath)) {
      script.failures.push_back(answer.winPath + " is not listed by " + filters[index - 1].patterns);
      return false;
    }
    if (!HasDriveLetter(answer.winPath) && !save && (settings->Flags & OFN_OUTSIDEDRIVES)) {
      return DeliverHostFile(settings, answer.winPath);
    }
    return Deliver(settings, answer.winPath, save);
  }
  QStringList qfilters;
  for (const Filter& f : filters) qfilters << QtFilter(f);
  QString folder;
  std::string initial = settings->lpstrInitialDir ? settings->lpstrInitialDir : GetCurrentDirectory();
  if (auto host = ResolveWinPath(initial)) folder = QString::fromStdString(host->string());
  DriveFileDialog dialog(OwnerFrame(settings->hwndOwner),
                        ToQt(settings->lpstrTitle ? settings->lpstrTitle : (save ? "Save As" : "Open")), folder,
                        save);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);  // asked below, in the programs' words
  // File names are matched as the system does, without regard to case:
  // "*.nc*" lists PLATE.NC1.
  dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
  if (!qfilters.isEmpty()) {
    dialog.setNameFilters(qfilters);
    int index = static_cast<int>(settings->nFilterIndex) - 1;
    if (index >= 0 && index < qfilters.size()) dialog.selectNameFilter(qfilters[index]);
  }
  if (settings->lpstrFile && *settings->lpstrFile) dialog.selectFile(ToQt(settings->lpstrFile));
  bool accepted = ExecOverOwner(dialog, settings->hwndOwner) == QDialog::Accepted &&
                  (!dialog.TypedWinPath().empty() || !dialog.selectedFiles().isEmpty());
  if (!accepted) return false;
  settings->nFilterIndex = static_cast<UINT>(qfilters.indexOf(dialog.selectedNameFilter()) + 1);
  if (!dialog.TypedWinPath().empty()) return Deliver(settings, dialog.TypedWinPath(), save);
  std::string hostPath = dialog.selectedFiles().front().toStdString();
  std::string winPath = WinPathOfHostPath(hostPath);
  if (winPath.empty() && !save && (settings->Flags & OFN_OUTSIDEDRIVES)) return DeliverHostFile(settings, hostPath);
  if (winPath.empty()) {
    std::string text = OffTheDrivesText(hostPath);
    MessageBox(settings->hwndOwner, text.c_str(), settings->lpstrTitle, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  return Deliver(settings, winPath, save);
}

}  // namespace

std::string WinPathOfHostPath(const std::string& hostPath) {
  std::error_code error;
  fs::path path = fs::weakly_canonical(fs::path(hostPath), error);
  if (error) path = fs::path(hostPath).lexically_normal();
  for (char letter : GetLogicalDriveLetters()) {
    std::optional<fs::path> root = DriveRootFor(letter);
    if (!root) continue;
    fs::path base = fs::weakly_canonical(*root, error);
    if (error) base = root->lexically_normal();
    fs::path relative = path.lexically_relative(base);
    if (relative.empty() || *relative.begin() == "..") continue;
    std::string out = std::string(1, letter) + ":\\";
    bool first = true;
    for (const fs::path& part : relative) {
      if (part == ".") continue;
      if (!first) out += "\\";
      out += part.string();
      first = false;
    }
    return out;
  }
  return {};
}

bool GetOpenFileName(OPENFILENAME* settings) { return Run(settings, false); }
bool GetSaveFileName(OPENFILENAME* settings) { return Run(settings, true); }

}  // namespace korv
