#pragma once
// Points the runtime and the status-string service at a share tree for one
// test, through a share.dir file of its own, and starts with an empty
// message-directory cache. Programs of the auxiliary library's runtime set
// (QX_TEST_AUX_RUNTIME) have neither the service nor the cache; only the
// runtime is pointed at the tree there.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "qxrt/stdpathTesting.h"
#include "qxstd/String.h"
#ifndef QX_TEST_AUX_RUNTIME
#include "qxmsai/testing.h"
#include "qxmsg/messageLookupTesting.h"
#endif

namespace qxtest {

// The committed tree with the driver's and the general message texts.
inline std::string committedShareTree() { return QX_TEST_SHARE_TREE; }

class tShareTree {
 public:
  using tRows = std::vector<std::pair<std::string, std::string>>;

  // `root` null: a fresh empty tree of its own, removed at the end.
  explicit tShareTree(const char* root = nullptr) {
    char pattern[] = "/tmp/qxsharetree-XXXXXX";
    if (mkdtemp(pattern) == nullptr) ADD_FAILURE() << "mkdtemp";
    _work = pattern;
    _root = root != nullptr ? std::string(root) : _work + "/share";
    if (root == nullptr) std::filesystem::create_directory(_root);
    _config = _work + "/share.dir";
    std::ofstream(_config) << _root << "\n";
    setShareDirConfigPathForTesting(_config.c_str());
#ifndef QX_TEST_AUX_RUNTIME
    qxmsai_test::setShareDirConfigPath(_config.c_str());
    resetMessageDirectoryForTesting();
#endif
  }
  ~tShareTree() {
#ifndef QX_TEST_AUX_RUNTIME
    resetMessageDirectoryForTesting();
#endif
    setShareDirConfigPathForTesting(nullptr);
#ifndef QX_TEST_AUX_RUNTIME
    qxmsai_test::setShareDirConfigPath(nullptr);
#endif
    std::filesystem::remove_all(_work);
  }
  tShareTree(const tShareTree&) = delete;
  tShareTree& operator=(const tShareTree&) = delete;

  const std::string& root() const { return _root; }
  std::string path(const std::string& relative) const { return _root + "/" + relative; }

  // Writes a file below the root, creating its directories.
  void write(const std::string& relative, const std::string& text) const {
    std::filesystem::path file = path(relative);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) ADD_FAILURE() << "cannot write " << file;
    out << text;
  }
  void makeDirectories(const std::string& relative) const { std::filesystem::create_directories(path(relative)); }
  void remove(const std::string& relative) const { std::remove(path(relative).c_str()); }

  // An explanation file of {code text, description} rows, and one written below the root.
  static std::string explanation(const tRows& rows) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<qxdocument>\n";
    for (const auto& [code, description] : rows) {
      text += "<qxerror code=\"" + code + "\">\n" + description + "\n</qxerror>\n";
    }
    return text + "</qxdocument>\n";
  }
  static std::string explanation(const std::string& code, const std::string& text) {
    return explanation({{code, text}});
  }
  void writeFile(const std::string& relative, const tRows& rows) const { write(relative, explanation(rows)); }

 private:
  std::string _work;
  std::string _root;
  std::string _config;
};

inline std::wstring toStd(const qxstd::wstring& text) { return std::wstring(text.c_str(), text.size()); }
inline std::string toStd(const qxstd::string& text) { return std::string(text.c_str(), text.size()); }

}  // namespace qxtest
