#include "design/exchange/importer.h"

namespace korv {

namespace {

NoImportProgress& Silent() {
  static NoImportProgress silent;  // stateless
  return silent;
}

}  // namespace

Importer::Importer(TextFile* file, ImportProgress* progress)
    : file_(file), progress_(progress != nullptr ? progress : &Silent()) {}

}  // namespace korv
