// A fork while another thread is inside one of the import/export library's
// locks that every fork holds. The library links no platform library: it
// keeps its own list of them (qxdynlib/dynload.h), which a fork takes after
// its load lock. One row per lock: the fork must wait for the thread to leave
// the lock, and the child must then open a session of its own, export and
// import it, make a failure's text and close. And a document's time stamp,
// made by a child while the parent's threads make theirs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "childProcess.h"
#include "forkParking.h"
#include "impexp/importexport/documentWriter.h"
#include "impexpTestSupport.h"
#include "qxdynlib/dynload.h"

// Not built with the address sanitizer: its allocator takes no lock around a
// fork (see the plug-in's fork test).
#if !defined(__SANITIZE_ADDRESS__)
namespace {

using namespace qxtest::impexp;

// Every lock of the library's list, and its load lock.
constexpr const char* kAuxLockRows[] = {
    "load lock",
    "auxiliary language accessor construction",
    "auxiliary session registry construction",
    "auxiliary import/export registry construction",
    "auxiliary session registry",
    "auxiliary import/export registry",
    "auxiliary language accessor",
    "import/export parser first use",
    "C library time-zone and semaphore calls",
};

// A session of the library's own over a new engine session: a document
// exported and imported (buffer and file), a refused import with its text,
// the close. 0 when every step went as it should.
int auxSessionWork() {
  tEngineSession engine;
  engine.setAll();
  tFixedTime time;
  const std::vector<ViInt32> ids = tEngineSession::orderedIds();
  if (auxInitialize(engine.vi, 0, kResourceName, kOptionString, kModelNumber, ids.data(), ids.size(), &time) !=
      VI_SUCCESS) {
    return 1;
  }
  char document[16384];
  if (qxdmmPAL_aux_ExportAttributeConfigurationBuffer(engine.vi, sizeof document, document) != VI_SUCCESS) return 2;
  if (qxdmmPAL_aux_ImportAttributeConfigurationBuffer(engine.vi, static_cast<ViInt32>(std::strlen(document) + 1),
                                                      document) != VI_SUCCESS) {
    return 3;
  }
  const std::string path =
      (std::filesystem::temp_directory_path() / ("qx-aux-fork-" + std::to_string(getpid()) + ".json")).string();
  const bool fileRoundTrip = qxdmmPAL_aux_ExportAttributeConfigurationFile(engine.vi, path.c_str()) == VI_SUCCESS &&
                             qxdmmPAL_aux_ImportAttributeConfigurationFile(engine.vi, path.c_str()) == VI_SUCCESS;
  unlink(path.c_str());
  if (!fileRoundTrip) return 4;
  constexpr char kNotADocument[] = "{\"formatVersion\": ";
  if (qxdmmPAL_aux_ImportAttributeConfigurationBuffer(engine.vi, sizeof kNotADocument, kNotADocument) >= 0) return 5;
  ViStatus primary = 0;
  ViStatus secondary = 0;
  ViChar text[4096] = "";
  Ivi_GetErrorInfo(engine.vi, &primary, &secondary, text);
  if (primary >= 0 || text[0] == '\0') return 6;
  return qxdmmPAL_aux_Close(engine.vi) == VI_SUCCESS ? 0 : 7;
}

qxtest::tParkedForkResult auxLockRow(const char* name) {
  return qxtest::forkWhileParked(
      name,
      [name](qxtest::tParking& parking) {
        if (std::strcmp(name, "load lock") != 0) {
          return dynlibAuxForkList().holdNamed(name, [&] { qxtest::stayParked(parking); });
        }
        dynlibLockLoads();
        qxtest::stayParked(parking);
        dynlibUnlockLoads();
        return true;
      },
      auxSessionWork);
}

// The rows' host: the library's objects and rapidjson's statics made, as in
// a host that has used it, it runs every row in turn and sends each row's
// result. Its exit code is the number of locks in the list without a row.
int auxLockRowsHost(qxtest::tPipe& results) {
  if (auxSessionWork() != 0) return 100;
  dynlibAuxForkList().observeWaits(&qxtest::sawForkWait);
  for (const char* row : kAuxLockRows) results.send(static_cast<char>(auxLockRow(row)));
  int withoutRow = 0;
  dynlibAuxForkList().forEachName([&withoutRow](const char* name) {
    if (std::none_of(std::begin(kAuxLockRows), std::end(kAuxLockRows),
                     [name](const char* row) { return std::strcmp(row, name) == 0; })) {
      std::fprintf(stderr, "a fork holds \"%s\", which has no row\n", name);
      ++withoutRow;
    }
  });
  return withoutRow;
}

TEST(AuxForkWhileInside, AForkWaitsForAThreadInsideAnyLockItHoldsAndItsChildWorks) {
  qxtest::tPipe results;
  qxtest::tChild host([&] {
    results.closeRead();
    return auxLockRowsHost(results);
  });
  results.closeWrite();
  for (const char* row : kAuxLockRows) {
    char result = 0;
    EXPECT_TRUE(results.receive(&result, 1, 2 * qxtest::kChildTimeoutMs) && result == qxtest::kForkWaited)
        << row << ": " << (result == 0 ? "no result" : std::string(1, result));
  }
  EXPECT_TRUE(host.wait(qxtest::kChildTimeoutMs));
  EXPECT_EQ(host.exitCode(), 0) << "locks a fork holds without a row (signal " << host.signal() << ")";
}

// An exported document's time stamp, made by the library's threads while
// the host forks: the C library's UTC conversion took its time-zone lock,
// which a child forked while a thread was inside it found held for ever.
TEST(AuxForkWhileInside, AChildStampsADocumentWhileTheParentsThreadsStampTheirs) {
  EXPECT_EQ(qxtest::forkBesideThreadsRunning([] { return impexp::UTCTimeGetter().getTime().size() == 19; }), "");
}

}  // namespace
#endif
