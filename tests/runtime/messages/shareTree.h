#pragma once
// Points the runtime and the status-string service at a share tree for one
// test, through a share.dir file of its own, and starts with an empty
// message-directory cache.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "qxmsai/testing.h"
#include "qxmsg/messageLookupTesting.h"
#include "qxrt/stdpathTesting.h"
#include "qxstd/String.h"

namespace qxtest {

// The committed tree with the driver's and the general message texts.
inline std::string committedShareTree() { return QX_TEST_SHARE_TREE; }

class tShareTree {
 public:
  // `root` null: a fresh empty tree of its own, removed at the end.
  explicit tShareTree(const char* root = nullptr) {
    char pattern[] = "/tmp/qxsharetree-XXXXXX";
    if (mkdtemp(pattern) == nullptr) ADD_FAILURE() << "mkdtemp";
    _work = pattern;
    _root = root != nullptr ? std::string(root) : _work + "/share";
    _config = _work + "/share.dir";
    std::ofstream(_config) << _root << "\n";
    setShareDirConfigPathForTesting(_config.c_str());
    qxmsai_test::setShareDirConfigPath(_config.c_str());
    resetMessageDirectoryForTesting();
  }
  ~tShareTree() {
    resetMessageDirectoryForTesting();
    setShareDirConfigPathForTesting(nullptr);
    qxmsai_test::setShareDirConfigPath(nullptr);
    std::filesystem::remove_all(_work);
  }
  tShareTree(const tShareTree&) = delete;
  tShareTree& operator=(const tShareTree&) = delete;

  const std::string& root() const { return _root; }

  // Writes an explanation file of {code text, description} rows below the root.
  void writeFile(const std::string& relativePath, const std::vector<std::pair<std::string, std::string>>& rows) const {
    std::filesystem::path path = std::filesystem::path(_root) / relativePath;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<qxdocument>\n";
    for (const auto& [code, text] : rows) out << "<qxerror code=\"" << code << "\">\n" << text << "\n</qxerror>\n";
    out << "</qxdocument>\n";
  }

 private:
  std::string _work;
  std::string _root;
  std::string _config;
};

inline std::wstring toStd(const qxstd::wstring& text) { return std::wstring(text.c_str(), text.size()); }
inline std::string toStd(const qxstd::string& text) { return std::string(text.c_str(), text.size()); }

}  // namespace qxtest
