#pragma once
// Storage sessions of the configuration store: attribute reads by object
// identity.
//
//   nQXMS100::tURL url(L"", status);          // "" is the local store
//   nQXMS100::tStorageSession* session =
//       nQXMS100::tStorageSessionBuilderAndBroker::getSession(url, status);
//   {
//     nQXMS100::tStorageSessionReaderWithLock reader(session, status);
//     uint32_t product = reader.getAttributeU32(guid, nQXMS100::kAttrProductNumber, status);
//   }
//   nQXMS100::tStorageSessionBuilderAndBroker::releaseSession(session, otherStatus);
//
// There is one store: the device table of the hardware configuration
// (qxmhwcf/testing.h), whatever the URL names. An object's identity is its
// device GUID, byte for byte. All operations are thread-safe; the open
// sessions are counted for tests.

#include <cstdint>

#include "qxmdbg/tStatus2.h"
#include "qxmhwcf/export.h"
#include "qxpalu/tSSGUID.h"

namespace nQXMS100 {

// The product number of a device object.
inline constexpr uint32_t kAttrProductNumber = 8989;

// The object has no such attribute.
inline constexpr int32_t kUnknownAttribute = -241003;
// An operation got a session that getSession did not hand out, or none.
inline constexpr int32_t kInvalidSession = -241004;

class QXMHWCF_API tURL {
 public:
  // Copies the text (null is ""); -50352 when it cannot be stored. Nothing
  // is copied on an error status.
  tURL(const wchar_t* text, nQXMDBG100::tStatus2& status) noexcept;
  ~tURL();
  tURL(const tURL&) = delete;
  tURL& operator=(const tURL&) = delete;

  const wchar_t* c_str() const noexcept { return _text != nullptr ? _text : L""; }

 private:
  wchar_t* _text = nullptr;
};

class tStorageSession;

class QXMHWCF_API tStorageSessionBuilderAndBroker {
 public:
  // A session on the store; null on an error status and, with -50352, when
  // memory is short.
  static tStorageSession* getSession(const tURL& url, nQXMDBG100::tStatus2& status) noexcept;
  // Ends a session of getSession; null is accepted. Runs on any status.
  static void releaseSession(tStorageSession* session, nQXMDBG100::tStatus2& status) noexcept;
};

// Reads a session's attributes under the session's read lock, held while
// the reader lives.
class QXMHWCF_API tStorageSessionReaderWithLock {
 public:
  // A null session makes every read fail with kInvalidSession.
  tStorageSessionReaderWithLock(tStorageSession* session, nQXMDBG100::tStatus2& status) noexcept;
  ~tStorageSessionReaderWithLock();
  tStorageSessionReaderWithLock(const tStorageSessionReaderWithLock&) = delete;
  tStorageSessionReaderWithLock& operator=(const tStorageSessionReaderWithLock&) = delete;

  // 0 with nQXMHWCF100::kUnknownDevice for an unknown object, with
  // kUnknownAttribute for an attribute other than kAttrProductNumber.
  // Nothing on an error status.
  uint32_t getAttributeU32(const tSSGUID& object, uint32_t attribute, nQXMDBG100::tStatus2& status) const noexcept;

 private:
  tStorageSession* _session;
  bool _locked = false;
};

}  // namespace nQXMS100
