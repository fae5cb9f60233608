#pragma once
// The objects of a session table as the process singleton builds them, but
// owned by a test: segment, table, auto-close mutex and manager, manager.
// Building one purges the table of the records this process wrote before.

#include <gtest/gtest.h>

#include <string>

#include "qxerr/Status.h"
#include "qxslid/AutoClose.h"
#include "qxslid/MutexCrossProcess.h"
#include "qxslid/ProcessChecker.h"
#include "qxslid/SessionInformationManager.h"
#include "qxslid/SessionInformationTable.h"

namespace qxtest {

struct tTableStack {
  explicit tTableStack(const std::string& name = qxslid::kSessionInformationName)
      : channels(name.c_str(), qxslid::kStateWordSize, status),
        watchers(name.c_str(), &channels, status),
        requesters(&channels) {
    auto* segment = new qxslid::GrowableSharedMemory(name.c_str(), status);
    table = new qxslid::SessionInformationTable(segment);
    mutex = new qxslid::MutexCrossProcess((name + "AutoCloseManagerMutex").c_str(), status);
    autoClose = new qxslid::AutoCloseManager(name.c_str(), mutex, &channels, &watchers, &requesters, status);
    manager = new qxslid::SessionInformationManager(autoClose, &checker, table, status);
  }
  ~tTableStack() {
    delete manager;
    delete autoClose;
    delete mutex;
    delete table;
  }
  tTableStack(const tTableStack&) = delete;
  tTableStack& operator=(const tTableStack&) = delete;

  bool ok() const { return status.code == 0; }

  qxerr::Status status;
  qxslid::ProcessCheckerLinux checker;
  qxslid::CrossProcessAutoCloseThreadFactory channels;
  qxslid::AutoCloseWatcherFactory watchers;
  qxslid::AutoCloseRequesterFactory requesters;
  qxslid::SessionInformationTable* table = nullptr;
  qxslid::MutexCrossProcess* mutex = nullptr;
  qxslid::AutoCloseManager* autoClose = nullptr;
  qxslid::SessionInformationManager* manager = nullptr;
};

}  // namespace qxtest
