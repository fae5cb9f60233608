/*
 * Reads a component's version text from a file below the data root directory into a string, piece
 * by piece.
 */
#include <cstdio>

#include "qxerr/Status.h"
#include "qxneutral/regularFile.h"
#include "qxrt/stdpath.h"

void readComponentVersionFile(const char* name, const char* directory, qxhtl::String& out,
                              qxerr::Status& status) noexcept {
  if (status.isError()) return;
  qxhtl::String root;
  stdpathDatarootDir(root, status);
  if (status.isError()) return;

  char path[100];
  int length = std::snprintf(path, sizeof path, "%s/%s/version/%s.txt", root.c_str(),
                             directory != nullptr ? directory : "", name != nullptr ? name : "");
  // Cleared before the checks below, so that a refused path or an unopened file leaves no older
  // text behind.
  out.clear();
  // A cut path could name another file: it is refused instead.
  if (length < 0 || static_cast<size_t>(length) >= sizeof path) {
    status.mergeCode(kVersionFileNotFound);
    return;
  }
  // Only a regular file, never waited on.
  const char* notAFile = nullptr;
  FILE* file = qxneutral::openRegularFileStream(path, notAFile);
  if (file == nullptr) {
    status.mergeCode(kVersionFileNotFound);
    return;
  }
  char chunk[256];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) != 0) {
    // When memory runs out, out keeps the pieces read so far, status holds the error, and the file
    // is still closed.
    if (!out.append(chunk, chunk + n, status)) break;
  }
  std::fclose(file);
}
