// Files: reading regular files only, and replacing a file's content only
// once the whole document is written, over every kind of target, with the
// file system's failures injected through the writer's calls.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <linux/fs.h>
#include <sys/xattr.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>
#include <tuple>
#include <vector>
#include <set>
#include <sstream>

#include "childProcess.h"
#include "impexp/file/TextFile.h"
#include "impexpTestSupport.h"
#include "noDescriptorFree.h"
#include "qxrt/shortage.h"
#include "signalStorm.h"
#include "unixSocket.h"
#include "wholeFileLock.h"

namespace {

using namespace qxtest::impexp;

constexpr char kReaderUnit[] = "impexp/file/TextFileReader";
constexpr char kWriterUnit[] = "impexp/file/TextFileWriter";

std::string elaboration(const std::string& term) { return R"({"type":"elaboration","usage":")" + term + R"("})"; }

// A Unix socket bound at `path`; the file stays a socket after its
// descriptor is closed.
void bindSocket(const std::string& path) {
  const int fd = qxtest::bindUnixSocket(path);
  if (fd >= 0) close(fd);
}

class TextFiles : public ImpexpTest {
 protected:
  void SetUp() override {
    ImpexpTest::SetUp();
    char pattern[] = "/tmp/qxauxfilesXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
    ImpexpTest::TearDown();
  }

  std::set<std::string> entries() {
    std::set<std::string> names;
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) return names;
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    closedir(dir);
    return names;
  }

  static std::string content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
  }

  static void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }

  std::string directory;
};

// What is no regular file is refused, and the text says what the path names
// (what a link leads to, also where the path takes no open); a document
// that cannot be opened gives the system's reason.
TEST_F(TextFiles, ImportRefusesWhatIsNoRegularFile) {
  std::string missing = directory + "/missing.json";
  expectFailure(failureOf([&] { importerExporter().importFromFile(missing.c_str()); }), ::impexp::kErrReadingFile,
                kReaderUnit,
                {usageText("kUsageTypeFilePath", missing),
                 usageText("kUsageTypeSystemError", "No such file or directory")});
  const std::string fifo = directory + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string socket = directory + "/socket";
  bindSocket(socket);
  const std::string link = directory + "/link";
  ASSERT_EQ(symlink(directory.c_str(), link.c_str()), 0);
  const std::string socketLink = directory + "/socketLink";
  ASSERT_EQ(symlink(socket.c_str(), socketLink.c_str()), 0);
  std::vector<std::pair<std::string, const char*>> cases = {
      {directory, "kImpexpPathIsFolder"}, {link, "kImpexpPathIsFolder"},         {fifo, "kImpexpPathIsFIFO"},
      {socket, "kImpexpPathIsSocket"},    {socketLink, "kImpexpPathIsSocket"}, {"/dev/null", "kImpexpPathIsDevice"},
  };
  // A block device whose driver is missing takes no open; only a process
  // that may make device nodes can have one here.
  const std::string block = directory + "/block";
  if (mknod(block.c_str(), S_IFBLK | 0600, makedev(0, 0)) == 0) {
    cases.emplace_back(block, "kImpexpPathIsDevice");
  } else {
    std::printf("no block device row: %s\n", std::strerror(errno));
  }
  for (const auto& [path, kind] : cases) {
    SCOPED_TRACE(path);
    expectFailure(failureOf([&] { importerExporter().importFromFile(path.c_str()); }), ::impexp::kErrReadingFile,
                  kReaderUnit, {comment("Failed to read file"), elaboration(kind), usageText("kUsageTypeFilePath", path)});
  }
}

TEST_F(TextFiles, AFileHoldsTheBufferTextAndImportsBack) {
  engine.setAll();
  std::string path = directory + "/config.json";
  ASSERT_EQ(qxdmmPAL_aux_ExportAttributeConfigurationFile(engine.vi, path.c_str()), VI_SUCCESS);
  EXPECT_EQ(content(path), exportText());
  EXPECT_EQ(entries(), std::set<std::string>{"config.json"});
  ASSERT_EQ(Ivi_SetAttributeViInt32(engine.vi, "", kInt32Id, 0, 1), VI_SUCCESS);
  EXPECT_EQ(qxdmmPAL_aux_ImportAttributeConfigurationFile(engine.vi, path.c_str()), VI_SUCCESS);
  EXPECT_EQ(engine.getInt32(kInt32Id), kInt32Value);
}

TEST_F(TextFiles, ExportIntoAMissingDirectoryFails) {
  std::string path = directory + "/no/such/file.json";
  expectFailure(
      failureOf([&] { importerExporter().exportToFile(path.c_str()); }), ::impexp::kErrWritingFile, kWriterUnit,
      {usageText("kUsageTypeFilePath", path), usageText("kUsageTypeSystemError", "No such file or directory")});
}

// With no descriptor free, a document that cannot be opened, to be read or
// to be written, says after the system's reason what ran short and what to
// do.
TEST_F(TextFiles, ADocumentWithoutAFreeDescriptorSaysWhatRanShort) {
  const std::string path = directory + "/config.json";
  write(path, "{}");
  const struct {
    const char* name;
    std::function<void()> call;
    const ::impexp::ErrorConstant& error;
    const char* unit;
  } rows[] = {
      {"an import", [&] { importerExporter().importFromFile(path.c_str()); }, ::impexp::kErrReadingFile, kReaderUnit},
      {"an export", [&] { importerExporter().exportToFile(path.c_str()); }, ::impexp::kErrWritingFile, kWriterUnit},
  };
  // Each call once with descriptors free: the sanitizer's check of an
  // object's dynamic type reads it through a pipe the first time, which
  // cannot be made with none free.
  for (const auto& row : rows) failureOf(row.call);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    tFailure failure;
    qxrt::tShortageWords words;
    {
      qxtest::tNoDescriptorFree full;
      ASSERT_TRUE(full.lowered());
      failure = failureOf(row.call);
      qxrt::describeShortage(qxrt::tShortage::kProcessDescriptors, words);
    }
    expectFailure(failure, row.error, row.unit,
                  {usageText("kUsageTypeFilePath", path), usageText("kUsageTypeSystemError", std::strerror(EMFILE)),
                   usageText("Reason", words.reason), usageText("What to do", words.remedy)});
  }
}

TEST_F(TextFiles, AFailedExportLeavesTheOldFile) {
  std::string path = directory + "/config.json";
  write(path, "old content");
  ASSERT_EQ(Ivi_SetAttrReadCallbackViString(engine.vi, kStringId, ivitest::recordReadString), VI_SUCCESS);
  engine.recorder.scripts[kStringId].read = static_cast<ViStatus>(0xBFFA4013u);
  engine.setAll();
  EXPECT_EQ(qxdmmPAL_aux_ExportAttributeConfigurationFile(engine.vi, path.c_str()), static_cast<ViStatus>(0xBFFA4013u));
  EXPECT_EQ(content(path), "old content");
  EXPECT_EQ(entries(), std::set<std::string>{"config.json"});
}

TEST_F(TextFiles, ModeAndSymbolicLinkAreKept) {
  std::string path = directory + "/config.json";
  write(path, "old");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  std::string link = directory + "/link.json";
  ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
  ASSERT_EQ(qxdmmPAL_aux_ExportAttributeConfigurationFile(engine.vi, link.c_str()), VI_SUCCESS);
  struct stat info {};
  ASSERT_EQ(lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(content(path), exportText());
  EXPECT_EQ(entries(), (std::set<std::string>{"config.json", "link.json"}));

  // A new file gets 0666 less the umask.
  mode_t mask = umask(022);
  umask(mask);
  std::string fresh = directory + "/fresh.json";
  ASSERT_EQ(qxdmmPAL_aux_ExportAttributeConfigurationFile(engine.vi, fresh.c_str()), VI_SUCCESS);
  ASSERT_EQ(stat(fresh.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0666u & ~mask);
}

TEST_F(TextFiles, ADeviceIsWrittenInPlace) {
  ASSERT_EQ(qxdmmPAL_aux_ExportAttributeConfigurationFile(engine.vi, "/dev/null"), VI_SUCCESS);
  struct stat info {};
  ASSERT_EQ(stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
}

// The failures a row asks of the file system; 0 or false: none.
struct tFaultPlan {
  int openForWriteError = 0;  // opening the document for writing
  bool otherOwner = false;    // the caller is not the document's owner
  bool otherGroup = false;    // the document's group is not the caller's
  int chownError = 0;
  int createError = 0;   // making the temporary
  size_t nameLimit = 0;  // names longer than this are too long for the directory
  int allocateError = 0;
  int writeError = 0;  // once, when the text's writes pass writeBudget bytes
  size_t writeBudget = 0;
  int fileSyncError = 0;
  int renameError = 0;
  int directorySyncError = 0;
  bool readerLeaves = false;  // a FIFO's reader closes once the writer has it open
  bool renamedAway = false;   // another writer's rename takes the document's name after the open
  bool appendOnly = false;    // the directories are append-only: no rename, no removal
  bool directoryByPathOnly = false;  // the caller may not read the directories: reached by path only (O_PATH)
  bool attributesSilent = false;     // the file system's statx does not tell the append-only attribute
  bool unnamedRefused = false;  // the file system makes no file without a name (O_TMPFILE)
  int linkError = 0;            // giving the file without a name its temporary name
  // Extended attributes are played in memory: the document has kAttributes
  // (kTagOnly `withoutACL`), a new file gets kInherited (a directory's
  // default ACL) with `inherited`, and setting one fails with
  // `setAttributeError`.
  bool attributes = false;
  bool withoutACL = false;
  bool inherited = false;
  int setAttributeError = 0;
};

using tAttributeSet = std::map<std::string, std::string>;
// A user's tag and an ACL entry giving uid 65534 read and write.
const tAttributeSet kAttributes = {{"user.tag", "blue"}, {"system.posix_acl_access", "u::rw-,u:65534:rw-,g::r--"}};
const tAttributeSet kTagOnly = {{"user.tag", "blue"}};
const tAttributeSet kInherited = {{"system.posix_acl_access", "u::rw-,g::r--,d:u:65534:r--"}};

// The system's calls with the row's failures, so that a row gives the same
// verdict as root and as any user, on any file system.
class tFaultyFileSystem : public ::impexp::SystemFileSystem {
 public:
  // `document`: the file the row's document is, or none.
  tFaultyFileSystem(const tFaultPlan& plan, const std::string& document) : _plan(plan), _path(document) {
    struct stat info {};
    if (!document.empty() && stat(document.c_str(), &info) == 0) _document = info.st_ino;
    if (_plan.attributes && _document != 0) _attributes[_document] = documentAttributes();
  }

  int open(const char* path, int flags, mode_t mode) override {
    if (_plan.openForWriteError != 0 && (flags & O_ACCMODE) != O_RDONLY) return fail(_plan.openForWriteError);
    if (_plan.directoryByPathOnly && (flags & O_DIRECTORY) != 0 && (flags & O_PATH) == 0) return fail(EACCES);
    return SystemFileSystem::open(path, flags, mode);
  }
  int openat(int directory, const char* name, int flags, mode_t mode) override {
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) creationModes.push_back(mode);
    if (_plan.nameLimit != 0 && std::strlen(name) > _plan.nameLimit) return fail(ENAMETOOLONG);
    if (_plan.createError != 0) return fail(_plan.createError);
    if (_plan.unnamedRefused && (flags & O_TMPFILE) == O_TMPFILE) return fail(EOPNOTSUPP);
    int fd = SystemFileSystem::openat(directory, name, flags, mode);
    if (fd >= 0 && _plan.inherited) _attributes[inode(fd)] = kInherited;
    return fd;
  }
  int fstat(int fd, struct stat* info) override {
    if (_plan.renamedAway && inode(fd) == _document && !_renamed) {
      // Another export's document takes the name between this one's open and fstat.
      _renamed = true;
      std::string other = _path + ".other";
      std::ofstream(other, std::ios::binary) << "another writer's document";
      std::rename(other.c_str(), _path.c_str());
    }
    int result = SystemFileSystem::fstat(fd, info);
    if (result == 0 && _plan.otherGroup && info->st_ino == _document) info->st_gid += 1;
    return result;
  }
  int fchown(int fd, uid_t owner, gid_t group) override {
    if (_plan.chownError != 0) return fail(_plan.chownError);
    return SystemFileSystem::fchown(fd, owner, group);
  }
  int allocate(int fd, off_t offset, off_t length) override {
    if (_plan.allocateError != 0) return fail(_plan.allocateError);
    return SystemFileSystem::allocate(fd, offset, length);
  }
  ssize_t write(int fd, const void* data, size_t size) override {
    size_t allowed = size;
    if (!mayWrite(allowed)) return fail(_plan.writeError);
    return counted(SystemFileSystem::write(fd, data, allowed));
  }
  ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) override {
    size_t allowed = size;
    if (!mayWrite(allowed)) return fail(_plan.writeError);
    return counted(SystemFileSystem::pwrite(fd, data, allowed, offset));
  }
  int fsync(int fd) override {
    struct stat info {};
    int error = SystemFileSystem::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) ? _plan.directorySyncError
                                                                                 : _plan.fileSyncError;
    if (error != 0) return fail(error);
    return SystemFileSystem::fsync(fd);
  }
  int renameat(int fromDirectory, const char* from, int toDirectory, const char* to) override {
    if (_plan.renameError != 0) return fail(_plan.renameError);
    if (_plan.appendOnly) return fail(EPERM);
    return SystemFileSystem::renameat(fromDirectory, from, toDirectory, to);
  }
  int linkat(int fromDirectory, const char* from, int toDirectory, const char* to, int flags) override {
    if (_plan.nameLimit != 0 && std::strlen(to) > _plan.nameLimit) return fail(ENAMETOOLONG);
    if (_plan.linkError != 0) return fail(_plan.linkError);
    return SystemFileSystem::linkat(fromDirectory, from, toDirectory, to, flags);
  }
  int unlinkat(int directory, const char* name) override {
    if (_plan.appendOnly) return fail(EPERM);
    return SystemFileSystem::unlinkat(directory, name);
  }
  // The append-only attribute of a directory: told by its attributes (also
  // of a descriptor opened by path only) unless the row's file system keeps
  // it silent there, and by its flags, which a descriptor opened by path
  // only does not take (EBADF).
  int attributes(int fd, struct statx* info) override {
    int result = SystemFileSystem::attributes(fd, info);
    if (result == 0 && _plan.attributesSilent) info->stx_attributes_mask &= ~static_cast<uint64_t>(STATX_ATTR_APPEND);
    if (result == 0 && _plan.appendOnly && !_plan.attributesSilent && S_ISDIR(info->stx_mode)) {
      info->stx_attributes_mask |= STATX_ATTR_APPEND;
      info->stx_attributes |= STATX_ATTR_APPEND;
    }
    return result;
  }
  int inodeFlags(int fd, int* flags) override {
    struct stat info {};
    const bool pathOnly = (::fcntl(fd, F_GETFL) & O_PATH) != 0;
    if (_plan.appendOnly && !pathOnly && SystemFileSystem::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
      *flags = FS_APPEND_FL;
      return 0;
    }
    return SystemFileSystem::inodeFlags(fd, flags);
  }
  ssize_t listAttributes(int fd, char* names, size_t size) override {
    if (!_plan.attributes) return SystemFileSystem::listAttributes(fd, names, size);
    std::string list;
    for (const auto& [name, value] : _attributes[inode(fd)]) list += name + '\0';
    return copied(list, names, size);
  }
  ssize_t getAttribute(int fd, const char* name, void* value, size_t size) override {
    if (!_plan.attributes) return SystemFileSystem::getAttribute(fd, name, value, size);
    const tAttributeSet& set = _attributes[inode(fd)];
    auto found = set.find(name);
    return found == set.end() ? fail(ENODATA) : copied(found->second, value, size);
  }
  int setAttribute(int fd, const char* name, const void* value, size_t size) override {
    if (!_plan.attributes) return SystemFileSystem::setAttribute(fd, name, value, size);
    if (_plan.setAttributeError != 0) return fail(_plan.setAttributeError);
    _attributes[inode(fd)][name] = std::string(static_cast<const char*>(value), size);
    return 0;
  }
  int removeAttribute(int fd, const char* name) override {
    if (!_plan.attributes) return SystemFileSystem::removeAttribute(fd, name);
    return _attributes[inode(fd)].erase(name) == 1 ? 0 : fail(ENODATA);
  }
  // The played attributes the document had before the write.
  const tAttributeSet& documentAttributes() const { return _plan.withoutACL ? kTagOnly : kAttributes; }
  // The played attributes of the file `path` names.
  tAttributeSet attributesOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? _attributes[info.st_ino] : tAttributeSet{};
  }
  uid_t geteuid() override { return SystemFileSystem::geteuid() + (_plan.otherOwner ? 1 : 0); }
  int setStatusFlags(int fd, int flags) override {
    if (_plan.readerLeaves && _reader != nullptr && *_reader >= 0) {
      ::close(*_reader);
      *_reader = -1;
    }
    return SystemFileSystem::setStatusFlags(fd, flags);
  }
  // The reading end a row's reader closes, set to -1 once closed.
  void readerIs(int* reader) { _reader = reader; }
  // The rights every new file was asked to be created with, in order.
  std::vector<mode_t> creationModes;

 private:
  static int fail(int error) {
    errno = error;
    return -1;
  }
  static ino_t inode(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? info.st_ino : 0;
  }
  // Like the attribute calls: the size alone for size 0, ERANGE when too small.
  static ssize_t copied(const std::string& text, void* to, size_t size) {
    if (size == 0) return static_cast<ssize_t>(text.size());
    if (size < text.size()) return fail(ERANGE);
    std::memcpy(to, text.data(), text.size());
    return static_cast<ssize_t>(text.size());
  }
  // Cuts a write at the budget; false for the write that would pass it.
  bool mayWrite(size_t& size) {
    if (_plan.writeError == 0 || _writeFailed) return true;
    if (_written >= _plan.writeBudget) {
      _writeFailed = true;
      return false;
    }
    size = std::min(size, _plan.writeBudget - _written);
    return true;
  }
  ssize_t counted(ssize_t written) {
    if (written > 0) _written += static_cast<size_t>(written);
    return written;
  }

  tFaultPlan _plan;
  std::string _path;
  ino_t _document = 0;
  bool _renamed = false;
  std::map<ino_t, tAttributeSet> _attributes;
  size_t _written = 0;
  bool _writeFailed = false;
  int* _reader = nullptr;
};

// A target a row writes to: the path given to the writer, the file that is
// (or is to be) the document, and the reading end of a FIFO.
struct tTarget {
  std::string path;
  std::string document;
  int reader = -1;
};

// A 462-byte document and a longer one to write over it; the new one fits a
// FIFO's smallest buffer.
const std::string kOldText = "{\"old\": \"" + std::string(450, 'o') + "\"}\n";
const std::string kNewText = "{\"new\": \"" + std::string(3000, 'n') + "\"}\n";

// Which of the two a content is, or its length and start.
std::string described(const std::string& text) {
  if (text == kOldText) return "the old document";
  if (text == kNewText) return "the new document";
  return std::to_string(text.size()) + " bytes: " + text.substr(0, 40);
}

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

tTarget newDocument(const std::string& directory) {
  return tTarget{directory + "/new.json", directory + "/new.json"};
}

tTarget existingDocument(const std::string& directory) {
  tTarget target{directory + "/config.json", directory + "/config.json"};
  writeFile(target.path, kOldText);
  return target;
}

// A path of 4095 bytes with a short file name: a longer name beside it would
// pass PATH_MAX.
tTarget longPath(const std::string& directory) {
  const std::string name = "c.json";
  const size_t folderLength = 4095 - 1 - name.size();
  std::string folder = directory;
  while (folderLength - folder.size() > 250) {
    folder += "/" + std::string(200, 'd');
    mkdir(folder.c_str(), 0700);
  }
  folder += "/" + std::string(folderLength - folder.size() - 1, 'e');
  mkdir(folder.c_str(), 0700);
  tTarget target{folder + "/" + name, folder + "/" + name};
  writeFile(target.path, kOldText);
  return target;
}

enum class tAfter { kOld, kNew, kEmpty, kNoFile, kReaderGotNew, kReaderGotNothing };
enum class tIdentity { kSameFile, kNewFile, kNone };

struct tTargetCase {
  const char* kind = "";
  tTarget (*make)(const std::string& directory) = nullptr;
  tFaultPlan faults = {};
  const char* reason = nullptr;   // null: the write succeeds, or is refused for `refusal`
  const char* refusal = nullptr;  // the translator's term of why the write is refused
  tAfter document = tAfter::kNew;
  tIdentity identity = tIdentity::kNone;
  const char* link = nullptr;  // a symbolic link that stays one
  bool attributesKept = false;  // the document has its own (played) attributes after the write
};

// The new document in place of what each kind of target was, or on a
// failure the old one as it was, and never a temporary file left behind.
TEST_F(TextFiles, EveryKindOfTargetGetsTheWholeDocumentOrKeepsTheOldOne) {
  const tTargetCase cases[] = {
      {.kind = "new file",
       .make = newDocument,
       .document = tAfter::kNew,
       .identity = tIdentity::kNone},
      {.kind = "existing document",
       .make = existingDocument,
       .document = tAfter::kNew,
       .identity = tIdentity::kNewFile},
      {.kind = "dangling link: the file it names is made",
       .make =
           [](const std::string& d) {
             mkdir((d + "/real").c_str(), 0700);
             symlink("real/new.json", (d + "/dangling.json").c_str());
             return tTarget{d + "/dangling.json", d + "/real/new.json"};
           },
       .document = tAfter::kNew,
       .identity = tIdentity::kNone,
       .link = "dangling.json"},
      {.kind = "dangling link into a missing directory",
       .make =
           [](const std::string& d) {
             symlink("missing/new.json", (d + "/dangling.json").c_str());
             return tTarget{d + "/dangling.json", d + "/missing/new.json"};
           },
       .reason = "No such file or directory",
       .document = tAfter::kNoFile,
       .identity = tIdentity::kNone,
       .link = "dangling.json"},
      {.kind = "loop of links",
       .make =
           [](const std::string& d) {
             symlink("loop2", (d + "/loop1").c_str());
             symlink("loop1", (d + "/loop2").c_str());
             return tTarget{d + "/loop1", ""};
           },
       .reason = "Too many levels of symbolic links",
       .document = tAfter::kNoFile,
       .identity = tIdentity::kNone,
       .link = "loop2"},
      {.kind = "FIFO without a reader",
       .make =
           [](const std::string& d) {
             mkfifo((d + "/fifo").c_str(), 0600);
             return tTarget{d + "/fifo", ""};
           },
       .reason = "The FIFO has no reader",
       .document = tAfter::kNoFile,
       .identity = tIdentity::kNone},
      {.kind = "FIFO with a reader",
       .make =
           [](const std::string& d) {
             mkfifo((d + "/fifo").c_str(), 0600);
             return tTarget{d + "/fifo", "", open((d + "/fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
           },
       .document = tAfter::kReaderGotNew,
       .identity = tIdentity::kNone},
      {.kind = "FIFO whose reader leaves before the write: refused, the process keeps running",
       .make =
           [](const std::string& d) {
             mkfifo((d + "/fifo").c_str(), 0600);
             return tTarget{d + "/fifo", "", open((d + "/fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
           },
       .faults = {.readerLeaves = true},
       .reason = "Broken pipe",
       .document = tAfter::kNoFile,
       .identity = tIdentity::kNone},
      {.kind = "second name: written in place, both names see it",
       .make =
           [](const std::string& d) {
             tTarget target = existingDocument(d);
             link(target.path.c_str(), (d + "/second.json").c_str());
             return tTarget{d + "/second.json", target.document};
           },
       .document = tAfter::kNew,
       .identity = tIdentity::kSameFile},
      {.kind = "another owner: written in place",
       .make = existingDocument,
       .faults = {.otherOwner = true},
       .document = tAfter::kNew,
       .identity = tIdentity::kSameFile},
      {.kind = "a group the new file cannot take: written in place",
       .make = existingDocument,
       .faults = {.otherGroup = true, .chownError = EPERM},
       .document = tAfter::kNew,
       .identity = tIdentity::kSameFile},
      {.kind = "read-only file",
       .make =
           [](const std::string& d) {
             tTarget target = existingDocument(d);
             chmod(target.path.c_str(), 0444);
             return target;
           },
       .faults = {.openForWriteError = EACCES},
       .reason = "Permission denied",
       .document = tAfter::kOld,
       .identity = tIdentity::kSameFile},
      {.kind = "full disk",
       .make = existingDocument,
       .faults = {.createError = ENOSPC, .allocateError = ENOSPC, .writeError = ENOSPC},
       .reason = "No space left on device",
       .document = tAfter::kOld,
       .identity = tIdentity::kSameFile},
      {.kind = "full disk once the temporary is made",
       .make = existingDocument,
       .faults = {.writeError = ENOSPC, .writeBudget = 1000},
       .reason = "No space left on device",
       .document = tAfter::kOld,
       .identity = tIdentity::kSameFile},
      {.kind = "no temporary possible: written in place",
       .make = existingDocument,
       .faults = {.createError = EACCES},
       .document = tAfter::kNew,
       .identity = tIdentity::kSameFile},
      {.kind = "no temporary possible, full disk",
       .make = existingDocument,
       .faults = {.createError = EACCES, .allocateError = ENOSPC, .writeError = ENOSPC},
       .reason = "No space left on device",
       .document = tAfter::kOld,
       .identity = tIdentity::kSameFile},
      {.kind = "no temporary possible, no allocation ahead, the disk fills during the write",
       .make = existingDocument,
       .faults = {.createError = EACCES, .allocateError = EOPNOTSUPP, .writeError = ENOSPC, .writeBudget = 1000},
       .reason = "No space left on device",
       .document = tAfter::kOld,
       .identity = tIdentity::kSameFile},
      {.kind = "no temporary possible, the sync fails",
       .make = existingDocument,
       .faults = {.createError = EACCES, .fileSyncError = EIO},
       .reason = "Input/output error",
       .document = tAfter::kOld,
       .identity = tIdentity::kSameFile},
      {.kind = "long name: a short temporary name",
       .make = existingDocument,
       .faults = {.nameLimit = 12},
       .document = tAfter::kNew,
       .identity = tIdentity::kNewFile},
      {.kind = "no file without a name on this file system: a named temporary",
       .make = existingDocument,
       .faults = {.unnamedRefused = true},
       .document = tAfter::kNew,
       .identity = tIdentity::kNewFile},
      {.kind = "no file without a name, long name: a short temporary name",
       .make = existingDocument,
       .faults = {.nameLimit = 12, .unnamedRefused = true},
       .document = tAfter::kNew,
       .identity = tIdentity::kNewFile},
      {.kind = "/proc refuses the link: written again under a temporary name",
       .make = existingDocument,
       .faults = {.linkError = ENOENT},
       .document = tAfter::kNew,
       .identity = tIdentity::kNewFile},
      {.kind = "/proc refuses the link, new document",
       .make = newDocument,
       .faults = {.linkError = EACCES},
       .document = tAfter::kNew,
       .identity = tIdentity::kNone},
      {.kind = "the directory takes no new name: the old document stays",
       .make = existingDocument,
       .faults = {.linkError = ENOSPC},
       .reason = "No space left on device",
       .document = tAfter::kOld,
       .identity = tIdentity::kSameFile},
      {.kind = "long path", .make = longPath, .document = tAfter::kNew, .identity = tIdentity::kNewFile},
      {.kind = "refused rename (a mount point): written in place",
       .make = existingDocument,
       .faults = {.renameError = EBUSY},
       .document = tAfter::kNew,
       .identity = tIdentity::kSameFile},
      {.kind = "the temporary's sync fails",
       .make = existingDocument,
       .faults = {.fileSyncError = EIO},
       .reason = "Input/output error",
       .document = tAfter::kOld,
       .identity = tIdentity::kSameFile},
      {.kind = "the directory's sync fails after the rename",
       .make = existingDocument,
       .faults = {.directorySyncError = EIO},
       .reason = "Input/output error",
       .document = tAfter::kNew,
       .identity = tIdentity::kNewFile},
      {.kind = "another export's rename takes the name after the open: replaced by a rename all the same",
       .make = existingDocument,
       .faults = {.renamedAway = true},
       .document = tAfter::kNew,
       .identity = tIdentity::kNewFile},
      {.kind = "extended attributes and an ACL: carried to the new file",
       .make = existingDocument,
       .faults = {.attributes = true},
       .document = tAfter::kNew,
       .identity = tIdentity::kNewFile,
       .attributesKept = true},
      {.kind = "an ACL the new file inherits and the document lacks: taken off",
       .make = existingDocument,
       .faults = {.attributes = true, .withoutACL = true, .inherited = true},
       .document = tAfter::kNew,
       .identity = tIdentity::kNewFile,
       .attributesKept = true},
      {.kind = "attributes the new file cannot take: written in place",
       .make = existingDocument,
       .faults = {.attributes = true, .setAttributeError = EPERM},
       .document = tAfter::kNew,
       .identity = tIdentity::kSameFile,
       .attributesKept = true},
      {.kind = "append-only directory: written in place, no temporary made",
       .make = existingDocument,
       .faults = {.appendOnly = true},
       .document = tAfter::kNew,
       .identity = tIdentity::kSameFile},
      {.kind = "append-only directory, new document: made under its own name",
       .make = newDocument,
       .faults = {.appendOnly = true},
       .document = tAfter::kNew,
       .identity = tIdentity::kNone},
      {.kind = "append-only directory the caller may not read: written in place, no temporary made",
       .make = existingDocument,
       .faults = {.appendOnly = true, .directoryByPathOnly = true},
       .document = tAfter::kNew,
       .identity = tIdentity::kSameFile},
      {.kind = "append-only directory the caller may not read, new document: made under its own name",
       .make = newDocument,
       .faults = {.appendOnly = true, .directoryByPathOnly = true},
       .document = tAfter::kNew,
       .identity = tIdentity::kNone},
      {.kind = "append-only directory whose attributes do not tell it: found by its flags",
       .make = existingDocument,
       .faults = {.appendOnly = true, .attributesSilent = true},
       .document = tAfter::kNew,
       .identity = tIdentity::kSameFile},
      {.kind = "directory the caller may not read: replaced by a rename",
       .make = existingDocument,
       .faults = {.directoryByPathOnly = true},
       .document = tAfter::kNew,
       .identity = tIdentity::kNewFile},
      {.kind = "socket: refused, it names no file",
       .make =
           [](const std::string& d) {
             bindSocket(d + "/socket");
             return tTarget{d + "/socket", ""};
           },
       .refusal = "kImpexpPathIsSocket",
       .document = tAfter::kNoFile,
       .identity = tIdentity::kNone},
      {.kind = "append-only directory, new document, full disk: left empty, since it cannot be removed",
       .make = newDocument,
       .faults = {.writeError = ENOSPC, .writeBudget = 1000, .appendOnly = true},
       .reason = "No space left on device",
       .document = tAfter::kEmpty,
       .identity = tIdentity::kNone},
  };
  for (const tTargetCase& c : cases) {
    SCOPED_TRACE(c.kind);
    std::filesystem::remove_all(directory);
    ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
    tTarget target = c.make(directory);
    struct stat before {};
    bool existed = !target.document.empty() && stat(target.document.c_str(), &before) == 0;
    tFaultyFileSystem files(c.faults, target.document);
    files.readerIs(&target.reader);

    tFailure failure =
        failureOf([&] { ::impexp::TextFileWriter(target.path, files).write(kNewText.data(), kNewText.size()); });
    if (c.refusal != nullptr) {
      expectFailure(failure, ::impexp::kErrWritingFile, kWriterUnit,
                    {elaboration(c.refusal), usageText("kUsageTypeFilePath", target.path)});
    } else if (c.reason == nullptr) {
      EXPECT_FALSE(failure.thrown) << (failure.items.empty() ? "" : failure.items.back());
    } else {
      expectFailure(failure, ::impexp::kErrWritingFile, kWriterUnit,
                    {usageText("kUsageTypeFilePath", target.path), usageText("kUsageTypeSystemError", c.reason)});
    }

    struct stat after {};
    bool exists = !target.document.empty() && stat(target.document.c_str(), &after) == 0;
    switch (c.document) {
      case tAfter::kOld:
        EXPECT_EQ(described(content(target.document)), described(kOldText));
        break;
      case tAfter::kNew:
        EXPECT_EQ(described(content(target.document)), described(kNewText));
        break;
      case tAfter::kEmpty:
        EXPECT_TRUE(exists);
        EXPECT_EQ(described(content(target.document)), described(""));
        break;
      case tAfter::kNoFile:
        EXPECT_FALSE(exists);
        break;
      case tAfter::kReaderGotNew:
      case tAfter::kReaderGotNothing: {
        std::string got(kNewText.size() + 1, '\0');
        ssize_t read = ::read(target.reader, got.data(), got.size());
        got.resize(read > 0 ? static_cast<size_t>(read) : 0);
        EXPECT_EQ(described(got), described(c.document == tAfter::kReaderGotNew ? kNewText : ""));
        break;
      }
    }
    if (target.reader >= 0) close(target.reader);
    if (c.identity != tIdentity::kNone) {
      ASSERT_TRUE(existed && exists);
      EXPECT_EQ(after.st_ino == before.st_ino, c.identity == tIdentity::kSameFile);
    }
    if (c.attributesKept) {
      EXPECT_EQ(files.attributesOf(target.document), files.documentAttributes());
    }
    if (c.link != nullptr) {
      struct stat info {};
      EXPECT_EQ(lstat((directory + "/" + c.link).c_str(), &info), 0);
      EXPECT_TRUE(S_ISLNK(info.st_mode));
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
      EXPECT_NE(entry.path().filename().string().rfind(".qx", 0), 0u) << entry.path();
    }
  }
}

// The system's calls with a row's faults, recording every descriptor the
// writer writes, reserves, cuts or syncs through.
class tDescriptorRecorder : public tFaultyFileSystem {
 public:
  using tFaultyFileSystem::tFaultyFileSystem;
  ssize_t write(int fd, const void* data, size_t size) override {
    used.push_back(fd);
    return tFaultyFileSystem::write(fd, data, size);
  }
  ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) override {
    used.push_back(fd);
    return tFaultyFileSystem::pwrite(fd, data, size, offset);
  }
  int allocate(int fd, off_t offset, off_t length) override {
    used.push_back(fd);
    return tFaultyFileSystem::allocate(fd, offset, length);
  }
  int ftruncate(int fd, off_t length) override {
    used.push_back(fd);
    return tFaultyFileSystem::ftruncate(fd, length);
  }
  int fsync(int fd) override {
    used.push_back(fd);
    return tFaultyFileSystem::fsync(fd);
  }
  std::vector<int> used;
};

// A host that closed its standard streams (as daemons do) must not find its
// own output in a document while it is written: the writer never writes
// through descriptor 0, 1 or 2, on each of its ways to the file, and keeps
// none of them.
TEST_F(TextFiles, ADocumentIsNeverWrittenThroughAStandardStreamsDescriptor) {
  struct tCase {
    const char* kind;
    tTarget (*make)(const std::string& directory);
    tFaultPlan faults = {};
  };
  const tCase cases[] = {
      {.kind = "a new document, made without a name", .make = newDocument},
      {.kind = "a document replaced", .make = existingDocument},
      {.kind = "no file without a name: a named temporary",
       .make = existingDocument,
       .faults = {.unnamedRefused = true}},
      {.kind = "written in place", .make = existingDocument, .faults = {.renameError = EBUSY}},
      {.kind = "append-only directory, new document: made under its own name",
       .make = newDocument,
       .faults = {.appendOnly = true}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.kind);
    std::filesystem::remove_all(directory);
    ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
    const tTarget target = c.make(directory);
    enum : int { kWritten, kThrown, kLowDescriptor, kKeptOpen };
    qxtest::tChild child([&] {
      for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) close(fd);
      tDescriptorRecorder files(c.faults, target.document);
      try {
        ::impexp::TextFileWriter(target.path, files).write(kNewText.data(), kNewText.size());
      } catch (...) {
        return kThrown;
      }
      for (int fd : files.used) {
        if (fd <= STDERR_FILENO) return kLowDescriptor;
      }
      for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) return kKeptOpen;
      }
      return kWritten;
    });
    ASSERT_TRUE(child.wait());
    EXPECT_EQ(child.exitCode(), kWritten) << "1: failed, 2: written through 0-2, 3: 0-2 left open";
    EXPECT_EQ(described(content(target.document)), described(kNewText));
  }
}

// The new file is created with no more rights than the document it
// replaces, with or without a name, so that while the text is written no
// one reads it who may not read the document; then it has the document's
// exact mode. A new document is created 0666 less the umask.
TEST_F(TextFiles, ANewFileStartsWithNoMoreRightsThanTheDocument) {
  struct tCase {
    const char* kind;
    tTarget (*make)(const std::string& directory);
    mode_t documentMode;  // 0: a new document
    tFaultPlan faults;
  };
  const tCase cases[] = {
      {"a 0600 document, no file without a name: a named temporary", existingDocument, 0600, {.unnamedRefused = true}},
      {"a 0600 document, /proc refuses the link", existingDocument, 0600, {.linkError = EACCES}},
      {"a 0600 document", existingDocument, 0600, {}},
      {"a 0640 document with the set-group-id bit", existingDocument, 02640, {.unnamedRefused = true}},
      {"a new document, no file without a name", newDocument, 0, {.unnamedRefused = true}},
  };
  mode_t mask = umask(022);
  umask(mask);
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.kind);
    std::filesystem::remove_all(directory);
    ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
    tTarget target = c.make(directory);
    if (c.documentMode != 0) {
      ASSERT_EQ(chmod(target.document.c_str(), c.documentMode), 0);
    }
    tFaultyFileSystem files(c.faults, target.document);
    tFailure failure =
        failureOf([&] { ::impexp::TextFileWriter(target.path, files).write(kNewText.data(), kNewText.size()); });
    ASSERT_FALSE(failure.thrown) << (failure.items.empty() ? "" : failure.items.back());
    ASSERT_FALSE(files.creationModes.empty());
    const mode_t created = c.documentMode != 0 ? (c.documentMode & 0777) : 0666;
    for (mode_t mode : files.creationModes) EXPECT_EQ(mode, created) << std::oct << mode;
    struct stat info {};
    ASSERT_EQ(stat(target.document.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.documentMode != 0 ? c.documentMode : (0666 & ~mask)) << std::oct << info.st_mode;
    EXPECT_EQ(described(content(target.document)), described(kNewText));
  }
}

// The owners a row plays, as the writer's calls report them: the caller is
// kCaller, and every file or folder belongs to it but those given another
// owner (by inode). So a row gives the same verdict as root and as any user.
class tOwnersFileSystem : public ::impexp::SystemFileSystem {
 public:
  static constexpr uid_t kCaller = 4242;
  void own(const std::string& path, uid_t owner) {
    struct stat info {};
    ASSERT_EQ(::lstat(path.c_str(), &info), 0) << path;
    _owners[info.st_ino] = owner;
  }
  uid_t geteuid() override { return kCaller; }
  int lstat(const char* path, struct stat* info) override { return played(SystemFileSystem::lstat(path, info), info); }
  int fstat(int fd, struct stat* info) override { return played(SystemFileSystem::fstat(fd, info), info); }

 private:
  int played(int result, struct stat* info) {
    if (result != 0) return result;
    auto found = _owners.find(info->st_ino);
    info->st_uid = found != _owners.end() ? found->second : kCaller;
    return result;
  }
  std::map<ino_t, uid_t> _owners;
};

constexpr uid_t kCaller = tOwnersFileSystem::kCaller;
constexpr uid_t kOtherUser = 4343;
constexpr uid_t kRootUser = 0;

// A folder others may write ("shared", with a row's mode and owner) beside
// the caller's own ("home", 0700, which holds "home/doc.json"). A row makes
// its links, files and FIFOs there.
struct tSharedCase {
  const char* kind = "";
  mode_t folderMode = 01777;
  uid_t folderOwner = kRootUser;
  // Makes the row's entries in `d` and gives the path written to, the file
  // that is (or would be) the document, and a FIFO's reading end.
  tTarget (*make)(const std::string& d) = nullptr;
  // Entries (relative to `d`) that another owner has.
  std::vector<std::pair<const char*, uid_t>> owners = {};
  const char* refusal = nullptr;  // the term of why the write is refused; null: written
  tAfter document = tAfter::kNew;
};

tTarget withDocument(const std::string& d, tTarget target) {
  writeFile(d + "/home/doc.json", kOldText);
  return target;
}

// shared/link.json, a link to the document in the caller's home.
tTarget sharedLinkToDocument(const std::string& d) {
  symlink((d + "/home/doc.json").c_str(), (d + "/shared/link.json").c_str());
  return withDocument(d, {d + "/shared/link.json", d + "/home/doc.json"});
}

tTarget sharedFifo(const std::string& d) {
  mkfifo((d + "/shared/fifo").c_str(), 0666);
  return tTarget{d + "/shared/fifo", "", open((d + "/shared/fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
}

// In a folder others may write whose sticky bit is set, the writer follows
// only the links of the caller and of the folder's owner, and writes only
// into their files and FIFOs, as the kernel does where it resolves a path
// itself; anything else is refused and left as it was, and the text says why.
TEST_F(TextFiles, InASharedStickyFolderOnlyTheCallersAndTheFolderOwnersLinksAndFilesAreUsed) {
  const tSharedCase cases[] = {
      {.kind = "your own link: followed",
       .make = sharedLinkToDocument},
      {.kind = "another user's link to your file: refused",
       .make = sharedLinkToDocument,
       .owners = {{"shared/link.json", kOtherUser}},
       .refusal = "kImpexpLinkOfAnotherUser",
       .document = tAfter::kOld},
      {.kind = "another user's link that leads nowhere: nothing is made",
       .make = [](const std::string& d) {
         symlink((d + "/home/made-by-link.json").c_str(), (d + "/shared/dangling.json").c_str());
         return tTarget{d + "/shared/dangling.json", d + "/home/made-by-link.json"};
       },
       .owners = {{"shared/dangling.json", kOtherUser}},
       .refusal = "kImpexpLinkOfAnotherUser",
       .document = tAfter::kNoFile},
      {.kind = "your link to another user's link: refused",
       .make = [](const std::string& d) {
         symlink((d + "/home/doc.json").c_str(), (d + "/shared/theirs.json").c_str());
         symlink("theirs.json", (d + "/shared/mine.json").c_str());
         return withDocument(d, {d + "/shared/mine.json", d + "/home/doc.json"});
       },
       .owners = {{"shared/theirs.json", kOtherUser}},
       .refusal = "kImpexpLinkOfAnotherUser",
       .document = tAfter::kOld},
      {.kind = "the folder owner's link: followed",
       .folderOwner = kOtherUser,
       .make = sharedLinkToDocument,
       .owners = {{"shared/link.json", kOtherUser}}},
      {.kind = "another user's link in a folder that is not sticky: followed",
       .folderMode = 0777,
       .make = sharedLinkToDocument,
       .owners = {{"shared/link.json", kOtherUser}}},
      {.kind = "another user's link in a sticky folder only its group may write: followed",
       .folderMode = 01770,
       .make = sharedLinkToDocument,
       .owners = {{"shared/link.json", kOtherUser}}},
      {.kind = "another user's file: refused",
       .make = [](const std::string& d) {
         writeFile(d + "/shared/doc.json", kOldText);
         return tTarget{d + "/shared/doc.json", d + "/shared/doc.json"};
       },
       .owners = {{"shared/doc.json", kOtherUser}},
       .refusal = "kImpexpFileOfAnotherUser",
       .document = tAfter::kOld},
      {.kind = "your link to another user's file: refused",
       .make = [](const std::string& d) {
         writeFile(d + "/shared/doc.json", kOldText);
         symlink("doc.json", (d + "/shared/mine.json").c_str());
         return tTarget{d + "/shared/mine.json", d + "/shared/doc.json"};
       },
       .owners = {{"shared/doc.json", kOtherUser}},
       .refusal = "kImpexpFileOfAnotherUser",
       .document = tAfter::kOld},
      {.kind = "the folder owner's file: written",
       .make = [](const std::string& d) {
         writeFile(d + "/shared/doc.json", kOldText);
         return tTarget{d + "/shared/doc.json", d + "/shared/doc.json"};
       },
       .owners = {{"shared/doc.json", kRootUser}}},
      {.kind = "your own file: written",
       .make = [](const std::string& d) {
         writeFile(d + "/shared/doc.json", kOldText);
         return tTarget{d + "/shared/doc.json", d + "/shared/doc.json"};
       }},
      {.kind = "a new document: made",
       .make = [](const std::string& d) { return tTarget{d + "/shared/new.json", d + "/shared/new.json"}; }},
      {.kind = "another user's FIFO: refused",
       .make = sharedFifo,
       .owners = {{"shared/fifo", kOtherUser}},
       .refusal = "kImpexpFileOfAnotherUser",
       .document = tAfter::kReaderGotNothing},
      {.kind = "your own FIFO: written", .make = sharedFifo, .document = tAfter::kReaderGotNew},
  };
  for (const tSharedCase& c : cases) {
    SCOPED_TRACE(c.kind);
    std::filesystem::remove_all(directory);
    ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
    const std::string shared = directory + "/shared";
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(chmod(shared.c_str(), c.folderMode), 0);
    ASSERT_EQ(mkdir((directory + "/home").c_str(), 0700), 0);
    tTarget target = c.make(directory);
    tOwnersFileSystem files;
    files.own(shared, c.folderOwner);
    for (const auto& [name, owner] : c.owners) files.own(directory + "/" + name, owner);

    tFailure failure =
        failureOf([&] { ::impexp::TextFileWriter(target.path, files).write(kNewText.data(), kNewText.size()); });
    if (c.refusal != nullptr) {
      expectFailure(failure, ::impexp::kErrWritingFile, kWriterUnit,
                    {elaboration(c.refusal), usageText("kUsageTypeFilePath", target.path)});
    } else {
      EXPECT_FALSE(failure.thrown) << (failure.items.empty() ? "" : failure.items.front());
    }
    switch (c.document) {
      case tAfter::kOld:
        EXPECT_EQ(described(content(target.document)), described(kOldText));
        break;
      case tAfter::kNew:
        EXPECT_EQ(described(content(target.document)), described(kNewText));
        break;
      case tAfter::kNoFile:
        EXPECT_FALSE(std::filesystem::exists(target.document));
        break;
      case tAfter::kReaderGotNew:
      case tAfter::kReaderGotNothing: {
        std::string got(kNewText.size() + 1, '\0');
        const ssize_t read = ::read(target.reader, got.data(), got.size());
        got.resize(read > 0 ? static_cast<size_t>(read) : 0);
        EXPECT_EQ(described(got), described(c.document == tAfter::kReaderGotNew ? kNewText : ""));
        break;
      }
      case tAfter::kEmpty:
        ADD_FAILURE() << "no row expects an empty document";
        break;
    }
    if (target.reader >= 0) close(target.reader);
  }
}

// The writer's calls, counting the allocations of in-place writes.
class tCountingFileSystem : public ::impexp::SystemFileSystem {
 public:
  int allocate(int fd, off_t offset, off_t length) override {
    ++inPlace;
    return SystemFileSystem::allocate(fd, offset, length);
  }
  std::atomic<int> inPlace{0};
};

// Several threads write documents of different lengths to one path while
// another reads it in a loop: every read is one writer's whole document, an
// ordinary document is only ever replaced by a rename, and the document at
// rest is one writer's.
TEST_F(TextFiles, WritersOfOneDocumentTakeTurnsAndItsReaderSeesWholeDocuments) {
  constexpr int kWrites = 40;
  std::vector<std::string> texts;
  for (size_t length : {200u, 5000u, 900u, 12000u}) {
    texts.push_back("{\"writer\": " + std::to_string(texts.size()) + ", \"pad\": \"" + std::string(length, 'p') + "\"}\n");
  }
  for (bool secondName : {false, true}) {
    SCOPED_TRACE(secondName ? "a document with a second name" : "an ordinary document");
    std::filesystem::remove_all(directory);
    ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
    const std::string path = directory + "/config.json";
    write(path, texts[0]);
    if (secondName) {
      ASSERT_EQ(link(path.c_str(), (directory + "/second.json").c_str()), 0);
    }

    tCountingFileSystem files;
    std::atomic<bool> writing{true};
    std::atomic<int> reads{0};
    std::atomic<int> failedReads{0};
    std::atomic<int> tornReads{0};
    std::thread reader([&] {
      while (writing || reads < 10) {
        std::string got;
        tFailure failure = failureOf([&] { got = ::impexp::TextFileReader(path).readAll(); });
        ++reads;
        if (failure.thrown) {
          ++failedReads;
        } else if (std::find(texts.begin(), texts.end(), got) == texts.end()) {
          ++tornReads;
        }
      }
    });
    std::atomic<int> failedWrites{0};
    std::vector<std::thread> writers;
    for (const std::string& text : texts) {
      writers.emplace_back([&, text] {
        for (int i = 0; i < kWrites; ++i) {
          if (failureOf([&] { ::impexp::TextFileWriter(path, files).write(text.data(), text.size()); }).thrown) {
            ++failedWrites;
          }
        }
      });
    }
    for (std::thread& writer : writers) writer.join();
    writing = false;
    reader.join();

    EXPECT_EQ(failedWrites, 0);
    EXPECT_EQ(failedReads, 0) << "of " << reads;
    EXPECT_EQ(tornReads, 0) << "of " << reads;
    if (secondName) {
      EXPECT_GT(files.inPlace, 0);
    } else {
      EXPECT_EQ(files.inPlace, 0);
    }
    EXPECT_NE(std::find(texts.begin(), texts.end(), content(path)), texts.end()) << described(content(path));
    for (const std::string& name : entries()) EXPECT_NE(name.rfind(".qx", 0), 0u) << name;
  }
}

// A lock another program keeps on the document: a read waits for a writer's,
// an in-place write for any; after the wait each fails and says why, and the
// document stays as it was.
TEST_F(TextFiles, ADocumentAnotherProgramKeepsLockedFailsAfterTheWait) {
  constexpr std::chrono::milliseconds kWait{50};
  const std::string path = directory + "/config.json";
  const std::string second = directory + "/second.json";
  write(path, kOldText);
  ASSERT_EQ(link(path.c_str(), second.c_str()), 0);
  auto read = [&] { return failureOf([&] { ::impexp::TextFileReader(path, kWait).readAll(); }); };
  auto writeNew = [&] {
    return failureOf([&] {
      ::impexp::TextFileWriter(second, ::impexp::systemFileSystem(), kWait).write(kNewText.data(), kNewText.size());
    });
  };
  // Not a failure of the system: the text says that another program holds
  // the document and that the call works once it has finished.
  const std::vector<std::string> readItems = {comment("Failed to read file"), elaboration("kImpexpDocumentBeingWritten"),
                                              usageText("kUsageTypeFilePath", path)};
  const std::vector<std::string> writeItems = {elaboration("kImpexpDocumentInUse"),
                                               usageText("kUsageTypeFilePath", second)};

  for (short type : {F_WRLCK, F_RDLCK}) {
    SCOPED_TRACE(type == F_WRLCK ? "another writer" : "another reader");
    const int holder = qxtest::holdWholeFileLock(path.c_str(), type);
    ASSERT_GE(holder, 0);
    if (type == F_WRLCK) {
      expectFailure(read(), ::impexp::kErrReadingFile, kReaderUnit, readItems);
    } else {
      EXPECT_FALSE(read().thrown);
    }
    expectFailure(writeNew(), ::impexp::kErrWritingFile, kWriterUnit, writeItems);
    EXPECT_EQ(described(content(path)), described(kOldText));
    close(holder);
  }
  EXPECT_FALSE(writeNew().thrown);
  EXPECT_EQ(described(content(path)), described(kNewText));
}

// The wait for another program's lock ends at its limit however often a
// host's signal timer interrupts its pauses.
TEST_F(TextFiles, ALockWaitUnderFrequentSignalsEndsAtItsLimit) {
  using std::chrono::milliseconds;
  constexpr milliseconds kWait{300};
  const std::string path = directory + "/config.json";
  write(path, kOldText);
  const int holder = qxtest::holdWholeFileLock(path.c_str(), F_WRLCK);
  ASSERT_GE(holder, 0);
  std::chrono::steady_clock::duration took{};
  bool thrown = false;
  {
    qxtest::tSignalStorm storm(std::chrono::microseconds(1000), std::chrono::microseconds(2000), milliseconds(5000));
    ASSERT_TRUE(storm.armed());
    const auto start = std::chrono::steady_clock::now();
    thrown = failureOf([&] { ::impexp::TextFileReader(path, kWait).readAll(); }).thrown;
    took = std::chrono::steady_clock::now() - start;
    EXPECT_GT(storm.handled(), 0u);
  }
  close(holder);
  EXPECT_TRUE(thrown);
  EXPECT_GE(took, kWait);
  // Generous, for a loaded machine.
  EXPECT_LT(took, kWait + milliseconds(4000)) << std::chrono::duration_cast<milliseconds>(took).count() << " ms";
}

// The POSIX ACL entry in its extended attribute's form: header, then
// {tag, permissions, id} per entry.
std::string aclAttribute(const std::vector<std::tuple<uint16_t, uint16_t, uint32_t>>& entries) {
  std::string value;
  auto put = [&](const auto& field) { value.append(reinterpret_cast<const char*>(&field), sizeof field); };
  put(uint32_t{2});
  for (const auto& [tag, permissions, id] : entries) {
    put(tag);
    put(permissions);
    put(id);
  }
  return value;
}

std::string attribute(const std::string& path, const char* name) {
  std::string value(4096, '\0');
  ssize_t size = getxattr(path.c_str(), name, value.data(), value.size());
  value.resize(size < 0 ? 0 : static_cast<size_t>(size));
  return value;
}

// On the machine's own file system: a document replaced by an export keeps
// its extended attributes and its ACL, so the user the ACL names may still
// write it.
TEST_F(TextFiles, AReplacedDocumentKeepsItsExtendedAttributesAndACL) {
  const std::string path = directory + "/config.json";
  write(path, "old");
  // Every file system a temporary folder lies on (ext4, xfs, btrfs, tmpfs)
  // keeps user attributes and ACLs.
  ASSERT_EQ(setxattr(path.c_str(), "user.tag", "blue", 4, 0), 0) << std::strerror(errno);
  constexpr uint32_t kNoId = 0xFFFFFFFFu;
  const std::string acl = aclAttribute({{0x01, 6, kNoId}, {0x02, 6, 65534}, {0x04, 4, kNoId}, {0x10, 6, kNoId},
                                        {0x20, 4, kNoId}});
  ASSERT_EQ(setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0) << std::strerror(errno);
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);

  ASSERT_EQ(qxdmmPAL_aux_ExportAttributeConfigurationFile(engine.vi, path.c_str()), VI_SUCCESS);
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "replaced by a rename";
  EXPECT_EQ(content(path), exportText());
  EXPECT_EQ(attribute(path, "user.tag"), "blue");
  EXPECT_EQ(attribute(path, "system.posix_acl_access"), acl);
  EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);

  // A document without an ACL in a directory whose default ACL gives uid
  // 65534 read and write: the new file inherits that entry, and loses it
  // again, so the export gives no one access the old document did not.
  const std::string plain = directory + "/plain.json";
  write(plain, "old");
  ASSERT_EQ(chmod(plain.c_str(), 0640), 0);
  ASSERT_EQ(setxattr(directory.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0), 0)
      << std::strerror(errno);
  ASSERT_EQ(qxdmmPAL_aux_ExportAttributeConfigurationFile(engine.vi, plain.c_str()), VI_SUCCESS);
  EXPECT_EQ(content(plain), exportText());
  EXPECT_EQ(getxattr(plain.c_str(), "system.posix_acl_access", nullptr, 0), -1);
  EXPECT_EQ(errno, ENODATA);
  ASSERT_EQ(stat(plain.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
}

// The writer's calls, counted; the process is killed as its user stops a
// host, right after the call numbered `stopAfter` returns. The calls' names
// are recorded.
class tStoppingFileSystem : public ::impexp::SystemFileSystem {
 public:
  explicit tStoppingFileSystem(size_t stopAfter = 0) : _stopAfter(stopAfter) {}

  int open(const char* path, int flags, mode_t mode) override {
    return step("open", SystemFileSystem::open(path, flags, mode));
  }
  int openat(int directory, const char* name, int flags, mode_t mode) override {
    return step("openat", SystemFileSystem::openat(directory, name, flags, mode));
  }
  int lstat(const char* path, struct stat* info) override { return step("lstat", SystemFileSystem::lstat(path, info)); }
  int fstat(int fd, struct stat* info) override { return step("fstat", SystemFileSystem::fstat(fd, info)); }
  ssize_t readlink(const char* path, char* buffer, size_t size) override {
    return step("readlink", SystemFileSystem::readlink(path, buffer, size));
  }
  ssize_t pread(int fd, void* buffer, size_t size, off_t offset) override {
    return step("pread", SystemFileSystem::pread(fd, buffer, size, offset));
  }
  ssize_t write(int fd, const void* data, size_t size) override {
    return step("write", SystemFileSystem::write(fd, data, size));
  }
  ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) override {
    return step("pwrite", SystemFileSystem::pwrite(fd, data, size, offset));
  }
  int allocate(int fd, off_t offset, off_t length) override {
    return step("allocate", SystemFileSystem::allocate(fd, offset, length));
  }
  int ftruncate(int fd, off_t length) override { return step("ftruncate", SystemFileSystem::ftruncate(fd, length)); }
  int fsync(int fd) override { return step("fsync", SystemFileSystem::fsync(fd)); }
  int fchmod(int fd, mode_t mode) override { return step("fchmod", SystemFileSystem::fchmod(fd, mode)); }
  int fchown(int fd, uid_t owner, gid_t group) override {
    return step("fchown", SystemFileSystem::fchown(fd, owner, group));
  }
  int renameat(int fromDirectory, const char* from, int toDirectory, const char* to) override {
    return step("renameat", SystemFileSystem::renameat(fromDirectory, from, toDirectory, to));
  }
  int linkat(int fromDirectory, const char* from, int toDirectory, const char* to, int flags) override {
    return step("linkat", SystemFileSystem::linkat(fromDirectory, from, toDirectory, to, flags));
  }
  int unlinkat(int directory, const char* name) override {
    return step("unlinkat", SystemFileSystem::unlinkat(directory, name));
  }
  int close(int fd) override { return step("close", SystemFileSystem::close(fd)); }
  int lockWhole(int fd, short type) override { return step("lockWhole", SystemFileSystem::lockWhole(fd, type)); }
  int attributes(int fd, struct statx* info) override { return step("attributes", SystemFileSystem::attributes(fd, info)); }
  int inodeFlags(int fd, int* flags) override { return step("inodeFlags", SystemFileSystem::inodeFlags(fd, flags)); }
  ssize_t listAttributes(int fd, char* names, size_t size) override {
    return step("listAttributes", SystemFileSystem::listAttributes(fd, names, size));
  }
  ssize_t getAttribute(int fd, const char* name, void* value, size_t size) override {
    return step("getAttribute", SystemFileSystem::getAttribute(fd, name, value, size));
  }
  int setAttribute(int fd, const char* name, const void* value, size_t size) override {
    return step("setAttribute", SystemFileSystem::setAttribute(fd, name, value, size));
  }
  int removeAttribute(int fd, const char* name) override {
    return step("removeAttribute", SystemFileSystem::removeAttribute(fd, name));
  }

  std::vector<const char*> calls;

 private:
  template <class T>
  T step(const char* name, T result) {
    int error = errno;
    calls.push_back(name);
    if (calls.size() == _stopAfter) ::kill(getpid(), SIGKILL);
    errno = error;
    return result;
  }
  size_t _stopAfter;
};

// What a plain JSON reader takes: one JSON text and white space, nothing else.
bool plainJsonReaderTakes(const std::string& text) {
  ::impexp::json::Document document;
  return text.find('\0') == std::string::npos && !document.Parse(text.data(), text.size()).HasParseError();
}

std::string withoutTrailingSpace(std::string text) {
  text.erase(text.find_last_not_of(" \t\r\n") + 1);
  return text;
}

// A process killed after any step of an export leaves the old document or
// the new one, whole, which the import and a plain JSON reader both take,
// and no temporary file, but for a kill between its naming and its rename.
// In place (a second name), a shorter document reaches the old length with
// white space until the file is cut.
TEST_F(TextFiles, AnExportKilledAfterAnyStepLeavesAWholeDocumentAndNoTemporary) {
  engine.setAll();
  const std::string shortText = exportText();
  ASSERT_EQ(Ivi_SetAttributeViString(engine.vi, "", kStringId, 0, std::string(3000, 'x').c_str()), VI_SUCCESS);
  const std::string longText = exportText();
  ASSERT_LT(shortText.size() + 2000, longText.size());
  const std::string path = directory + "/config.json";

  struct tScenario {
    const char* kind;
    bool secondName;
    const std::string& oldText;
    const std::string& newText;
  };
  const tScenario scenarios[] = {
      {"an ordinary document, replaced by a longer one", false, shortText, longText},
      {"an ordinary document, replaced by a shorter one", false, longText, shortText},
      {"a second name: a longer document in place", true, shortText, longText},
      {"a second name: a shorter document in place", true, longText, shortText},
  };
  for (const tScenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.kind);
    auto setUp = [&] {
      std::filesystem::remove_all(directory);
      ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
      write(path, scenario.oldText);
      if (scenario.secondName) {
        ASSERT_EQ(link(path.c_str(), (directory + "/second.json").c_str()), 0);
      }
    };
    auto exportNew = [&](tStoppingFileSystem& files) {
      ::impexp::TextFileWriter(path, files).write(scenario.newText.data(), scenario.newText.size());
    };
    setUp();
    tStoppingFileSystem recorder;
    exportNew(recorder);
    ASSERT_EQ(content(path), scenario.newText);
    EXPECT_EQ(std::count(recorder.calls.begin(), recorder.calls.end(), std::string_view("allocate")),
              scenario.secondName ? 1 : 0);

    for (size_t stop = 1; stop <= recorder.calls.size(); ++stop) {
      const std::string after = recorder.calls[stop - 1];
      SCOPED_TRACE("killed after call " + std::to_string(stop) + ", " + after);
      setUp();
      qxtest::tChild child([&] {
        tStoppingFileSystem files(stop);
        exportNew(files);
        return 0;
      });
      ASSERT_TRUE(child.wait());
      ASSERT_EQ(child.signal(), SIGKILL);

      const std::string found = content(path);
      EXPECT_TRUE(found == scenario.oldText || withoutTrailingSpace(found) == withoutTrailingSpace(scenario.newText))
          << described(found);
      EXPECT_TRUE(plainJsonReaderTakes(found)) << described(found);
      tFailure imported = failureOf([&] { importerExporter().importFromFile(path.c_str()); });
      EXPECT_FALSE(imported.thrown) << (imported.items.empty() ? "" : imported.items.back());
      size_t temporaries = 0;
      for (const std::string& name : entries()) temporaries += name.rfind(".qx", 0) == 0 ? 1 : 0;
      EXPECT_EQ(temporaries, after == "linkat" ? 1u : 0u);
    }
  }
}

}  // namespace
