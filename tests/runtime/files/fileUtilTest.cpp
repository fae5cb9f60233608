/*
 * Tests reading a whole file into a vector and creating a directory, both of which report through
 * a status with a JSON detail. Each test has its own temporary directory. An observer called while
 * the file is open lets tests change the file or inspect its descriptor in the middle of a read.
 * The observer is process-wide, so it is removed as soon as the read returns. The remaining tests
 * cover paths that are not regular files, errors already held by the status, and refused
 * allocations.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "allocationSweep.h"
#include "fifoRelease.h"
#include "qxerr/Status.h"
#include "qxrt/codes.h"
#include "qxrt/fileUtil.h"
#include "qxrt/fileUtilTesting.h"
#include "runtimeCopy.h"

namespace {

class FileUtil : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qxfileutil-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    _dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(_dir); }
  std::string path(const char* name) const { return _dir + "/" + name; }
  void write(const char* name, const std::string& content) const {
    std::ofstream(path(name), std::ios::binary | std::ios::trunc) << content;
  }

  std::string _dir;
};

// Uses the size and not a terminator, so embedded and trailing NULs stay visible in comparisons.
std::string bytesOf(const qxhtl::Vector<char>& v) { return std::string(v.data(), v.size()); }

TEST_F(FileUtil, ReadWholeFileAppendsOneNul) {
  const std::string cases[] = {"", "abc", std::string("a\0b\n", 4), std::string(5000, 'z')};
  for (const std::string& content : cases) {
    write("f", content);
    qxerr::Status status;
    qxhtl::Vector<char> bytes;
    // A longer previous content is cut back.
    bytes.insert(0, 6000, '#', status);
    readWholeFile(path("f").c_str(), bytes, status);
    EXPECT_EQ(status.code, 0);
    // The NUL is added even to an empty file, giving one byte; the 5000-byte file gives 5001.
    EXPECT_EQ(bytesOf(bytes), content + std::string(1, '\0'));
  }
}

// A path that names no regular file is refused at once, with what it names:
// a FIFO nobody writes, or one that is a pipe's end, is never waited on.
TEST_F(FileUtil, ReadWholeFileOfAMissingFileOrOneThatIsNoneIsNotFound) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  // The pipe holds data that a read could fetch, so the refusal must rest on the kind of file and
  // not on a failing read.
  ASSERT_EQ(::write(ends[1], "data", 4), 4);
  const std::string pipeEnd = "/proc/self/fd/" + std::to_string(ends[0]);
  // Only the path that does not exist carries an errno object; the others exist and get a reason
  // text instead.
  const std::string errnoOf = R"("internal_error":{"api":"errno","code":)" + std::to_string(ENOENT) + R"(,"string":")" +
                              std::strerror(ENOENT) + R"("},)";
  const struct {
    std::string path;
    std::string internalError;
    std::string reason;
  } cases[] = {
      {.path = path("missing"), .internalError = errnoOf, .reason = ""},
      {.path = _dir, .internalError = "", .reason = R"(,"reason":"The path names a folder, not a file.")"},
      {.path = path("fifo"), .internalError = "", .reason = R"(,"reason":"The path names a FIFO, not a file.")"},
      {.path = pipeEnd, .internalError = "", .reason = R"(,"reason":"The path names a FIFO, not a file.")"},
      {.path = "/dev/null", .internalError = "", .reason = R"(,"reason":"The path names a device, not a file.")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    qxerr::Status status;
    qxhtl::Vector<char> bytes;
    // Opening a FIFO for reading normally blocks until a writer appears, so the call is made
    // through the helper instead of directly.
    EXPECT_TRUE(qxtest::returnsWithoutAWriter(c.path, [&] { readWholeFile(c.path.c_str(), bytes, status); }));
    EXPECT_EQ(status.code, qxrt::kResourceNotFound);
    EXPECT_EQ(bytes.size(), 0u);
    // internalError brings its own trailing comma and reason its leading one, so either can be
    // empty and the JSON stays well formed.
    std::string expected =
        R"({"error_constant":"qxapalerr_resourceNotFound","file":"qxsysq","line":112,"component":")" QX_TEST_COMPONENT
        R"(",)" +
        c.internalError + R"("qxsysq_debug":{"desc":"error opening file","filename":")" + c.path + R"(")" + c.reason +
        "}}";
    EXPECT_EQ(std::string(status.detail != nullptr ? status.detail : ""), expected);
  }
  close(ends[0]);
  close(ends[1]);
}

TEST_F(FileUtil, ReadWholeFileWithAHeldErrorReadsNothing) {
  write("f", "abc");
  qxerr::Status status;
  qxhtl::Vector<char> bytes;
  status.mergeCode(qxrt::kOsFault);
  // This file exists and is readable, so the empty result can only come from the held error.
  readWholeFile(path("f").c_str(), bytes, status);
  // The full runtime still tries the open, the auxiliary set does nothing.
  errno = 0;
  readWholeFile(path("missing").c_str(), bytes, status);
  EXPECT_EQ(errno, kAuxRuntime ? 0 : ENOENT);
  EXPECT_EQ(bytes.size(), 0u);
  EXPECT_EQ(status.code, qxrt::kOsFault);
  EXPECT_EQ(status.detail, nullptr);
}

// A file cut short while it is read: what arrived, then NULs, and the
// short read reported.
std::string gCutWhileRead;

TEST_F(FileUtil, ReadWholeFileOfAFileCutWhileItIsReadIsAnOsFault) {
  write("f", "abcdef");
  // The observer is a lambda without captures, so the path has to reach it through a global.
  gCutWhileRead = path("f");
  // The observer runs after the size 6 has been taken and before the content is read, so the read
  // finds only 2 bytes.
  observeWholeFileOpensForTesting([](int) { EXPECT_EQ(truncate(gCutWhileRead.c_str(), 2), 0); });
  qxerr::Status status;
  qxhtl::Vector<char> bytes;
  readWholeFile(path("f").c_str(), bytes, status);
  observeWholeFileOpensForTesting(nullptr);
  EXPECT_EQ(status.code, qxrt::kOsFault);
  // The buffer keeps the size expected at first: "ab", four NULs for the bytes that never came and
  // the appended one make 7.
  EXPECT_EQ(bytesOf(bytes), std::string("ab\0\0\0\0\0", 7));
  ASSERT_NE(status.detail, nullptr);
  EXPECT_NE(std::string(status.detail)
                .find(R"("qxsysq_debug":{"desc":"didn't read full content of file","fileSize":6,"fread_return":2,)"
                      R"("filename":")" +
                      path("f") + R"("}})"),
            std::string::npos)
      << status.detail;
}

// The descriptor flags of the file readWholeFile last opened; -1 for none.
int gWholeFileDescriptorFlags = -1;

// A program the host starts from another thread while a file is read must
// not inherit its descriptor.
TEST_F(FileUtil, ReadWholeFileOpensCloseOnExec) {
  write("f", "abc");
  gWholeFileDescriptorFlags = -1;
  // The flags are read inside the observer, while the descriptor is known to be open.
  observeWholeFileOpensForTesting([](int fd) { gWholeFileDescriptorFlags = fcntl(fd, F_GETFD); });
  qxerr::Status status;
  qxhtl::Vector<char> bytes;
  readWholeFile(path("f").c_str(), bytes, status);
  observeWholeFileOpensForTesting(nullptr);
  EXPECT_EQ(status.code, 0);
  // -1 would mean that the observer never ran or fcntl failed; as a number it has all bits set and
  // would pass the next check.
  ASSERT_NE(gWholeFileDescriptorFlags, -1);
  EXPECT_NE(gWholeFileDescriptorFlags & FD_CLOEXEC, 0);
}

TEST_F(FileUtil, ReadWholeFileUnderMemoryFullKeepsTheOldBytes) {
  write("f", std::string(300, 'q'));
  const std::string file = path("f");
  qxtest::sweepAllocationFailures(
      [&file](qxtest::tFailPoint& fail) {
        qxerr::Status status;
        qxhtl::Vector<char> bytes;
        // Three old bytes are placed before arming, so a refused allocation during the read has
        // something to preserve.
        bytes.insert(0, 3, 'o', status);
        fail.arm();
        readWholeFile(file.c_str(), bytes, status);
        fail.disarm();
        // The result is all or nothing: the 300 bytes and their NUL on success, the untouched
        // "ooo" otherwise.
        EXPECT_EQ(bytesOf(bytes), status.code == 0 ? std::string(300, 'q') + '\0' : std::string("ooo"));
        return status.code;
      },
      {qxrt::kMemoryFull});
}

// An existing directory counts as success and is told apart only by the existed flag. A file of
// that name is a collision, an absent parent is not found, and a parent that is a file falls under
// the general fault.
TEST_F(FileUtil, MakeDirectoryReportsEachOutcome) {
  write("file", "x");
  ASSERT_EQ(mkdir(path("existing").c_str(), 0755), 0);
  const struct {
    std::string path;
    int32_t code;
    const char* constant;
    bool existed;
    const char* tail;  // after the source members; null: no detail
  } cases[] = {
      {path("new"), 0, nullptr, false, nullptr},
      {path("existing"), 0, nullptr, true, nullptr},
      {path("file"), qxrt::kObjectNameCollision, "qxapalerr_objectNameCollision", false,
       R"("internal_error":{"api":"errno","code":17,"string":"File exists"},)"
       R"("qxsysq_debug":{"desc":"path exist but not a dir","path":"@"}})"},
      {path("missing/child"), qxrt::kResourceNotFound, "qxapalerr_resourceNotFound", false,
       R"("internal_error":{"api":"errno","code":2,"string":"No such file or directory"},)"
       R"("qxsysq_debug":{"desc":"parent not found"}})"},
      {path("file/child"), qxrt::kOsFault, "qxapalerr_osFault", false,
       R"("internal_error":{"api":"errno","code":20,"string":"Not a directory"},)"
       R"("qxsysq_debug":{"desc":"mkdir failed","path":"@"}})"},
  };
  for (const auto& c : cases) {
    qxerr::Status status;
    // Starts as the opposite of the expected value, so the check passes only if makeDirectory
    // really writes it.
    bool existed = !c.existed;
    makeDirectory(c.path.c_str(), status, &existed);
    EXPECT_EQ(status.code, c.code) << c.path;
    if (c.tail == nullptr) {
      EXPECT_EQ(existed, c.existed) << c.path;
      EXPECT_EQ(status.detail, nullptr);
      continue;
    }
    std::string tail = c.tail;
    size_t at = tail.find('@');
    // The '@' in a tail stands for the tested path, which is known only at run time.
    if (at != std::string::npos) tail.replace(at, 1, c.path);
    std::string detail = status.detail;
    EXPECT_EQ(detail.rfind(std::string(R"({"error_constant":")") + c.constant + "\"", 0), 0u) << detail;
    std::string head = R"("component":")" QX_TEST_COMPONENT R"(",)";
    // The comparison starts after the component member, which leaves the source file and line
    // before it unchecked.
    size_t start = detail.find(head);
    ASSERT_NE(start, std::string::npos) << detail;
    EXPECT_EQ(detail.substr(start + head.size()), tail);
  }
  struct stat info;
  ASSERT_EQ(stat(path("new").c_str(), &info), 0);
  // The mask drops the file type bits; what remains gives access to the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(FileUtil, MakeDirectoryWithAHeldErrorCreatesNothing) {
  qxerr::Status status;
  status.mergeCode(qxrt::kOsFault);
  makeDirectory(path("new").c_str(), status, nullptr);
  // The parent exists, so without the held error the directory would have been created.
  EXPECT_NE(access(path("new").c_str(), F_OK), 0);
  EXPECT_EQ(status.code, qxrt::kOsFault);
}

}  // namespace
