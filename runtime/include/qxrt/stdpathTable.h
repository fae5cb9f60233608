#pragma once
// The standard-directory table: keys with Linux defaults, which an optional
// relocation library ("libqxrelocations.so.0") may override. An installed
// library's data root is its installation's share folder (installedShareDir
// of qxrt/stdpath.h) until the relocation answers for it. The environment
// variable QXDMM_SHARED_STATE_DIR, when set and not empty, replaces
// "sharedstatedir" after the relocation: an absolute path of at most 254
// bytes, anything else fails the table with -52006.

#include <cstddef>

#include "qxerr/Status.h"
#include "qxhtl/BasicString.h"
#include "qxrt/runtimeProfile.h"

struct stdpathEntry {
  qxhtl::String key;
  qxhtl::String value;    // the built-in default
  qxhtl::String current;  // the default or its relocation
  qxerr::Status status;

  stdpathEntry() noexcept = default;
  stdpathEntry(const stdpathEntry&) = delete;
  stdpathEntry& operator=(const stdpathEntry&) = delete;

  // Empty texts and a copy of `from`; false when the copy failed.
  bool initFromStatus(const qxerr::Status& from) noexcept;
  // A copy of the three texts and the status of `from`. Growth failures go
  // into `status` and leave this entry unchanged.
  bool copy(const stdpathEntry& from, qxerr::Status& status) noexcept;
  void swap(stdpathEntry& other) noexcept;
};

// The variable that moves "sharedstatedir".
inline constexpr char kSharedStateVariable[] = "QXDMM_SHARED_STATE_DIR";

// Whether appending a key that is already in the table adds a second row.
using qxrt::tStdpathDuplicates;

class stdpathTable {
 public:
  stdpathTable() noexcept = default;
  ~stdpathTable();
  stdpathTable(const stdpathTable&) = delete;
  stdpathTable& operator=(const stdpathTable&) = delete;

  // The table of this library, built on first use (libraries that link the
  // runtime's at-load unit build it when they load) with the duplicates rule
  // and relocation form of the library's runtime profile. Its load status is
  // merged into `status` on every call. A load that ran short (of memory,
  // or of descriptors or memory for the relocation library) is made again
  // by the next call; any other outcome is kept.
  static stdpathTable& instance(qxerr::Status& status) noexcept;

  // Builds the table: the built-in entries, the installed data root, then
  // relocation and the shared-state override. Failures go into the load
  // status.
  void load(tStdpathDuplicates duplicates,
            qxrt::tStdpathRelocation relocation = qxrt::tStdpathRelocation::kSharedBuffer) noexcept;
  // Empties the table and its load status, then loads it again.
  void reload(tStdpathDuplicates duplicates, qxrt::tStdpathRelocation relocation) noexcept;
  void appendBuiltins(tStdpathDuplicates duplicates) noexcept;
  // "datarootdir" of a library installed with its data: the installation's
  // share folder when that holds the product's folder (kProductDataFolder).
  void applyInstalledDataRoot(tStdpathDuplicates duplicates) noexcept;
  // Asks the relocation library for every built-in key; its absence is no
  // error, a negative answer gives -52006 and ends the relocation. A library
  // the loader could not open for lack of memory (-52000) or descriptors
  // (the loader's failure) fails the load, which ran short then.
  void relocate(tStdpathDuplicates duplicates,
                qxrt::tStdpathRelocation relocation = qxrt::tStdpathRelocation::kSharedBuffer) noexcept;
  // QXDMM_SHARED_STATE_DIR over "sharedstatedir"; -52006 for a value that is
  // not an absolute path of at most 254 bytes.
  void applySharedStateOverride(tStdpathDuplicates duplicates) noexcept;

  // "<prefix>/share/qx-dmm" (kProductDataFolder) of the installation the
  // library lies in (installedShareDir) while the data root is still its
  // built-in default: the folder the library looked for its data in first,
  // where that data would be found, which the data root skipped because the
  // folder was missing when the table was built. False, with `out`
  // untouched, for a library that is not installed, whose data root is that
  // share folder, or whose data root the relocation service moved; a growth
  // failure goes into `status`.
  bool skippedInstalledDataFolder(qxhtl::String& out, qxerr::Status& status) const noexcept;

  // The current value of `key` into `out`; -52008 (code only) when missing.
  bool lookup(const char* key, qxhtl::String& out, qxerr::Status& status) const noexcept;
  // The first row whose key equals `key` exactly; end() when none.
  const stdpathEntry* find(const char* key) const noexcept;

  bool append(const char* key, const char* defaultValue, tStdpathDuplicates duplicates, qxerr::Status& status) noexcept;
  // Sets the current value of `key`, appending it with `text` as its default
  // when it is missing.
  bool setCurrent(const char* key, const char* text, tStdpathDuplicates duplicates, qxerr::Status& status) noexcept;

  const stdpathEntry* begin() const noexcept { return _entries; }
  const stdpathEntry* end() const noexcept { return _entries + _count; }
  size_t size() const noexcept { return _count; }
  const qxerr::Status& loadStatus() const noexcept { return _loadStatus; }
  // The load failed for lack of memory or descriptors: another may succeed.
  bool ranShort() const noexcept;

 private:
  stdpathEntry* findEntry(const char* key) noexcept;
  using tGetRelocatedDir = int (*)(const char* key, char* buffer, int size);
  // Asks the library for `key` into `buffer`; a positive answer becomes the
  // key's current value. Returns the answer.
  int askRelocation(tGetRelocatedDir relocated, const char* key, char* buffer, tStdpathDuplicates duplicates) noexcept;
  void relocateWithSharedBuffer(tGetRelocatedDir relocated, tStdpathDuplicates duplicates) noexcept;
  void relocateThroughFixedStatus(tGetRelocatedDir relocated, tStdpathDuplicates duplicates) noexcept;
  bool grow(size_t needed, qxerr::Status& status) noexcept;

  stdpathEntry* _entries = nullptr;
  size_t _count = 0;
  size_t _capacity = 0;
  qxerr::Status _loadStatus;
  bool _relocationRanShort = false;
};
