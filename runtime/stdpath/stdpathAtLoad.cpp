// Builds this library's standard-directory table when the library loads. Only
// libraries whose runtime set lists this unit carry it (the auxiliary
// library); the others build the table on first use. The build status stays
// with the table, and this initializer drops what instance() merges into it.
#include "qxerr/Status.h"
#include "qxrt/stdpathTable.h"

namespace {

struct tBuildAtLoad {
  tBuildAtLoad() noexcept {
    qxerr::Status dropped;
    stdpathTable::instance(dropped);
  }
};

const tBuildAtLoad gBuildAtLoad;

}  // namespace
