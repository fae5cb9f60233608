/*
 * Builds a directory under /tmp and a small config file beside it that holds the directory's path,
 * then points the runtime at that config file. Tests fill the tree through write, usually with
 * text from explanation, and the destructor undoes everything.
 */
#pragma once
// A temporary share directory for one test: the runtime's shared directory
// points at it while the object lives, and it is removed afterwards.

#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "qxrt/stdpathTesting.h"

namespace qxtest {

class tShareTree {
 public:
  tShareTree() {
    // mkdtemp replaces the X's in place, so this must be a writable array.
    char pattern[] = "/tmp/qxshareXXXXXX";
    if (mkdtemp(pattern) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    _root = pattern;
    _config = _root + ".dir";
    writeFile(_config, _root + "\n");
    setShareDirConfigPathForTesting(_config.c_str());
  }
  ~tShareTree() {
    // The runtime is turned away from the config file before that file is deleted.
    setShareDirConfigPathForTesting(nullptr);
    std::remove(_config.c_str());
    // FTW_DEPTH visits a directory after its contents, so it is empty when removed; FTW_PHYS keeps
    // links from being followed out of the tree.
    nftw(_root.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
  }
  tShareTree(const tShareTree&) = delete;
  tShareTree& operator=(const tShareTree&) = delete;

  const std::string& root() const { return _root; }
  std::string path(const std::string& relative) const { return _root + "/" + relative; }

  // Writes a file below the root, creating its directories.
  void write(const std::string& relative, const std::string& text) const {
    size_t slash = relative.rfind('/');
    if (slash != std::string::npos) makeDirectories(relative.substr(0, slash));
    writeFile(path(relative), text);
  }
  void makeDirectories(const std::string& relative) const {
    std::string at = _root;
    size_t start = 0;
    while (start <= relative.size()) {
      size_t end = relative.find('/', start);
      if (end == std::string::npos) end = relative.size();
      at += "/" + relative.substr(start, end - start);
      // The result is ignored because the directory may already exist. "errors/English" makes
      // errors first, then errors/English.
      mkdir(at.c_str(), 0700);
      start = end + 1;
    }
  }
  void remove(const std::string& relative) const { std::remove(path(relative).c_str()); }

  // One explanation file describing `code` with `text`.
  static std::string explanation(const std::string& code, const std::string& text) {
    // The text is inserted unescaped, so it must be valid XML content.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<qxdocument>\n<qxerror code=\"" + code + "\">\n" + text +
           "\n</qxerror>\n</qxdocument>\n";
  }

 private:
  static void writeFile(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
      ADD_FAILURE() << "cannot write " << path;
      return;
    }
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
  static int removeEntry(const char* path, const struct stat*, int, FTW*) { return ::remove(path); }

  std::string _root;
  std::string _config;
};

}  // namespace qxtest
