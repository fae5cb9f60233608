/*
 * Tests walking a directory with an iterator in the C style, where calls return 0 or -1 and give
 * the reason in errno. Opening already positions the iterator on the first entry; a caller then
 * loops while hasEntry is set, reads the current entry and steps on, and finally closes. Each test
 * works in a fresh temporary directory. Besides the plain walk, the tests cover bad arguments,
 * entries whose type cannot be determined and the limits on path length.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "qxrt/dirIterator.h"

namespace {

// A temporary directory with a few entries, removed afterwards.
class DirIterator : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this array, so it must not be a string constant.
    char pattern[] = "/tmp/qxdiriterXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    _dir = pattern;
  }
  void TearDown() override {
    // With an error code remove_all reports a failure here instead of throwing out of TearDown.
    std::error_code error;
    std::filesystem::remove_all(_dir, error);
    EXPECT_FALSE(error) << error.message();
  }
  void touch(const std::string& name) {
    FILE* f = std::fopen((_dir + "/" + name).c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }

  std::string _dir;
};

// Holds copies of an entry's texts, so that they can be compared after the iterator has moved on.
struct tSeen {
  std::string extension;
  bool isDirectory;
  bool isRegularFile;
  std::string path;
};

TEST_F(DirIterator, WalksEveryEntryWithItsExtensionAndType) {
  touch("x.tar.gz");
  touch("plain");
  touch(".hidden");
  ASSERT_EQ(mkdir((_dir + "/sub.d").c_str(), 0700), 0);

  tDirIterator it;
  ASSERT_EQ(dirIteratorOpen(&it, _dir.c_str()), 0);
  std::map<std::string, tSeen> seen;
  while (it.hasEntry) {
    tDirEntry entry;
    ASSERT_EQ(dirIteratorCurrentEntry(&it, &entry), 0);
    seen[entry.name] = {entry.extension, entry.isDirectory, entry.isRegularFile, entry.path};
    ASSERT_EQ(dirIteratorNext(&it), 0);
  }
  // The extension is what follows the last dot: "x.tar.gz" gives "gz", and ".hidden" gives
  // "hidden". The entries "." and ".." are listed too and have none.
  const std::map<std::string, tSeen> expected = {
      {".", {"", true, false, _dir + "/."}},
      {"..", {"", true, false, _dir + "/.."}},
      {".hidden", {"hidden", false, true, _dir + "/.hidden"}},
      {"plain", {"", false, true, _dir + "/plain"}},
      {"sub.d", {"d", true, false, _dir + "/sub.d"}},
      {"x.tar.gz", {"gz", false, true, _dir + "/x.tar.gz"}},
  };
  ASSERT_EQ(seen.size(), expected.size());
  for (const auto& [name, want] : expected) {
    SCOPED_TRACE(name);
    // This must come before seen[name], which would insert an empty record for an absent name and
    // hide the reason for the failure.
    ASSERT_EQ(seen.count(name), 1u);
    EXPECT_EQ(seen[name].extension, want.extension);
    EXPECT_EQ(seen[name].isDirectory, want.isDirectory);
    EXPECT_EQ(seen[name].isRegularFile, want.isRegularFile);
    EXPECT_EQ(seen[name].path, want.path);
  }

  // Past the end there is no entry.
  tDirEntry entry;
  // Successful calls need not reset errno, so it is cleared to keep an older value from satisfying
  // the check.
  errno = 0;
  EXPECT_EQ(dirIteratorCurrentEntry(&it, &entry), -1);
  EXPECT_EQ(errno, ENOENT);
  errno = 0;
  EXPECT_EQ(dirIteratorNext(&it), -1);
  EXPECT_EQ(errno, ENOENT);
  dirIteratorClose(&it);
  EXPECT_EQ(it.handle, nullptr);
  EXPECT_STREQ(it.path, "");
}

TEST_F(DirIterator, ReportsThroughErrno) {
  touch("file");
  std::string tooLong(4096, 'a');
  // With the slash this is 4095 characters, one below the rejected 4096. The single name is far
  // longer than file systems accept, yet the failed open reads ENOENT like the others below.
  std::string longest = "/" + std::string(4094, 'a');
  const struct {
    const char* path;
    int error;
  } opens[] = {
      {nullptr, EINVAL},           {"", EINVAL}, {tooLong.c_str(), ENAMETOOLONG},
      {longest.c_str(), ENOENT},  // 4095 characters pass the length check
      {"/nonexistent/qx", ENOENT},
  };
  for (const auto& c : opens) {
    tDirIterator it;
    errno = 0;
    EXPECT_EQ(dirIteratorOpen(&it, c.path), -1);
    // The message guards against null, from which a std::string must not be built, and shortens
    // the long paths.
    EXPECT_EQ(errno, c.error) << (c.path != nullptr ? std::string(c.path).substr(0, 20) : "null");
    EXPECT_EQ(it.handle, nullptr);
  }
  // A file is no directory; the failure still reads ENOENT.
  tDirIterator onFile;
  errno = 0;
  EXPECT_EQ(dirIteratorOpen(&onFile, (_dir + "/file").c_str()), -1);
  EXPECT_EQ(errno, ENOENT);

  tDirEntry entry;
  errno = 0;
  EXPECT_EQ(dirIteratorOpen(nullptr, _dir.c_str()), -1);
  EXPECT_EQ(errno, EINVAL);
  errno = 0;
  EXPECT_EQ(dirIteratorNext(nullptr), -1);
  EXPECT_EQ(errno, EINVAL);
  errno = 0;
  EXPECT_EQ(dirIteratorCurrentEntry(nullptr, &entry), -1);
  EXPECT_EQ(errno, EINVAL);

  tDirIterator it;
  ASSERT_EQ(dirIteratorOpen(&it, _dir.c_str()), 0);
  errno = 0;
  EXPECT_EQ(dirIteratorCurrentEntry(&it, nullptr), -1);
  EXPECT_EQ(errno, EINVAL);
  dirIteratorClose(&it);
  errno = 0;
  // A closed iterator behaves like one at its end and gives ENOENT; EINVAL is for null arguments.
  EXPECT_EQ(dirIteratorNext(&it), -1);
  EXPECT_EQ(errno, ENOENT);
  // Closing null must simply return.
  dirIteratorClose(nullptr);
}

TEST_F(DirIterator, AFailingStatGivesItsErrno) {
  // The link is listed in the directory, but its target does not exist, so asking for the target's
  // type fails.
  ASSERT_EQ(symlink((_dir + "/missing").c_str(), (_dir + "/dangling").c_str()), 0);
  tDirIterator it;
  ASSERT_EQ(dirIteratorOpen(&it, _dir.c_str()), 0);
  int danglingResult = 0;
  int danglingErrno = 0;
  for (; it.hasEntry; dirIteratorNext(&it)) {
    if (std::string(it.current->d_name) != "dangling") continue;
    tDirEntry entry;
    errno = 0;
    danglingResult = dirIteratorCurrentEntry(&it, &entry);
    // errno is saved at once, since the next step or the close could change it.
    danglingErrno = errno;
  }
  dirIteratorClose(&it);
  EXPECT_EQ(danglingResult, -1);
  EXPECT_EQ(danglingErrno, ENOENT);
}

// The whole path is at most 4095 characters: directory, "/", name.
TEST_F(DirIterator, PathAndNameLimits) {
  // With a directory path of 4090 characters, "abcd" gives 4090 + 1 + 4 = 4095 and still fits,
  // while "abcde" gives 4096 and is refused.
  touch("abcd");
  touch("abcde");
  // The same directory, named through "/." steps, 4090 characters long.
  std::string padded = _dir;
  // Each "/." adds two characters, so an odd distance to 4090 first needs a single extra slash,
  // which does not change the directory meant.
  if ((4090 - padded.size()) % 2 != 0) padded += "/";
  while (padded.size() < 4090) padded += "/.";
  ASSERT_EQ(padded.size(), 4090u);
  tDirIterator it;
  ASSERT_EQ(dirIteratorOpen(&it, padded.c_str()), 0);
  std::map<std::string, int> errors;
  for (; it.hasEntry; dirIteratorNext(&it)) {
    tDirEntry entry;
    errno = 0;
    errors[it.current->d_name] = dirIteratorCurrentEntry(&it, &entry) == 0 ? 0 : errno;
  }
  dirIteratorClose(&it);
  EXPECT_EQ(errors["abcd"], 0);
  EXPECT_EQ(errors["abcde"], ENAMETOOLONG);
}

}  // namespace
