/*
 * Counts the references to one expanded topography and keeps the expansion for as long as the
 * count is above zero. addReference and releaseReference both run between enter and leave, so the
 * count, the handle and the information pointer change together.
 */
#include "topography/tTopographyShare.h"

#include "qxmru/tDecompressor.h"
#include "qxpalu/exitHandler.h"
#include "qxrt/codes.h"

namespace nQXSLD110 {

namespace {

// Every class hands the route services the same version and terminal sets:
// no real terminal set, only the route services' placeholder.
const tSSVersion kTopographyVersion(0x01004012);  // 1.0.0d18
// Both arrays are read in parallel, and addReference passes their length as a literal 3; all three
// must change together.
constexpr unsigned int kTerminalSetIDs[3] = {0, 0x756B776E, 0x756B776E};
constexpr const char* kTerminalSetNames[3] = {"MRUThisIsNotATerminalSet", "MRUThisIsNotATerminalSet",
                                              "MRUThisIsNotATerminalSet"};

void merge(int32_t& status, int32_t code) noexcept {
  if (qxrt::takesCode(status, code)) status = code;
}

}  // namespace

tTopographyShare::tTopographyShare(const tTopographyBlob& blob) noexcept : _blob(blob) {
  const iSync::tParam lockParam{iSync::kLock, 0, 0, nullptr, nullptr};
  _lock = syncOpen(lockParam, &_lockStatus);
  // enter tests _lockStatus and not the pointer, so a null lock must go with a negative lock
  // status.
  if (_lock == nullptr) return;
  const int32_t registered = palRegisterExitHandler(&tTopographyShare::unload, this);
  if (registered < 0) {
    // Without its unload handler the share must never expand, or an unload
    // would leak the expansion.
    merge(_lockStatus, registered);
    syncClose(_lock);
    _lock = nullptr;
  }
}

bool tTopographyShare::enter(int32_t& status) noexcept {
  merge(status, _lockStatus);
  // An error the caller brings along stops here too: a release called with one leaves the count as
  // it was.
  if (status < 0) return false;
  _lock->wait(iSync::kWaitForever, status);
  return status >= 0;
}

void tTopographyShare::leave(int32_t& status) noexcept { _lock->release(status); }

void tTopographyShare::addReference(int32_t& status) noexcept {
  if (!enter(status)) return;
  // Two references take the count from 0 to 1, which expands, and from 1 to 2, which does not; of
  // two releases only the second cleans up.
  if (_references++ == 0) {
    const nQXMRU210::tTopographyInformation* information =
        nQXMRU230::tDecompressor::decompressTopography(kTopographyVersion, _blob.sizeWord, _blob.bytes, _blob.length,
                                                       kTerminalSetIDs, 3, kTerminalSetNames, _expansionHandle, status);
    if (information == nullptr) {
      // Nothing to hand back: the next reference expands anew.
      _references = 0;
      _expansionHandle = nullptr;
    }
    _information.store(information);
  }
  leave(status);
}

void tTopographyShare::releaseReference(int32_t& status) noexcept {
  if (!enter(status)) return;
  // The zero test comes first because the count is unsigned and would wrap to its largest value.
  if (_references != 0 && --_references == 0) {
    const nQXMRU210::tTopographyInformation* information = _information.load();
    nQXMRU230::tDecompressor::cleanupTopographyDecompression(information, _expansionHandle, status);
    _information.store(nullptr);
    _expansionHandle = nullptr;
  }
  leave(status);
}

void tTopographyShare::unload(void* context) noexcept {
  auto* share = static_cast<tTopographyShare*>(context);
  if (share->_lockStatus < 0) return;
  // From here on nothing is locked, so no other thread may still be using the share at unload.
  syncClose(share->_lock);
  share->_lock = nullptr;
  if (share->_references == 0) return;
  // An exit handler has no caller to report to, so the cleanup's status is dropped.
  int32_t status = 0;
  const nQXMRU210::tTopographyInformation* information = share->_information.load();
  nQXMRU230::tDecompressor::cleanupTopographyDecompression(information, share->_expansionHandle, status);
  share->_information.store(nullptr);
  share->_references = 0;
}

}  // namespace nQXSLD110
