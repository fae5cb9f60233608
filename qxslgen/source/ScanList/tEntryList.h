#pragma once
// An owning list of scan-list entries: the entries it holds are deleted with
// it. An append that cannot grow the list leaves the entry with the caller.

#include <cstddef>

#include "qxslgen/iScanListEntry.h"
#include "qxslgen/tGrowableArray.h"

namespace nQXSLGEN300 {

class tEntryList {
 public:
  tEntryList() = default;
  tEntryList(const tEntryList&) = delete;
  tEntryList& operator=(const tEntryList&) = delete;
  ~tEntryList() { clear(); }

  size_t size() const { return _entries.size(); }
  bool empty() const { return _entries.empty(); }
  iScanListEntry* operator[](size_t i) const { return _entries[i]; }
  iScanListEntry* back() const { return _entries.empty() ? nullptr : _entries[_entries.size() - 1]; }

  bool append(iScanListEntry* entry) { return _entries.append(entry); }
  bool insertFront(iScanListEntry* entry) { return _entries.insertFront(entry); }

  // Deletes every entry.
  void clear() {
    for (size_t i = 0; i < _entries.size(); ++i) delete _entries[i];
    _entries.clear();
  }
  // Forgets every entry without deleting it (ownership went elsewhere).
  void release() { _entries.clear(); }

 private:
  tGrowableArray<iScanListEntry*> _entries;
};

}  // namespace nQXSLGEN300
