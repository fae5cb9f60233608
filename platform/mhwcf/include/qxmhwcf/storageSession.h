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
// device GUID, byte for byte; its name is the device's name. Objects created
// through a writer become devices of the table, so the driver framework finds
// them. All operations are thread-safe; the open sessions and the created
// objects are counted for tests, and tests may fail any operation.

#include <cstdint>

#include "qxmdbg/tStatus2.h"
#include "qxmhwcf/export.h"
#include "qxorb/tString.h"
#include "qxpalu/tSSGUID.h"

namespace nQXMS100 {

// The product number of a device object (U32).
inline constexpr uint32_t kAttrProductNumber = 8989;
// The name of a device object (wide text), the one setName writes.
inline constexpr uint32_t kAttrDeviceName = 9553;

// The object has no such attribute.
inline constexpr int32_t kUnknownAttribute = -241003;
// An operation got a session that getSession did not hand out, or none.
inline constexpr int32_t kInvalidSession = -241004;
// No object of that name in the class.
inline constexpr int32_t kUnknownName = -241005;
// A class the store does not know, or a name buffer too small.
inline constexpr int32_t kInvalidArgument = -241006;

// The class under which device names are kept.
inline constexpr uint32_t kClassDeviceNames = 14798;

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
  // Replaces `value` with a wide-text attribute: kAttrDeviceName, the
  // object's name. nQXMHWCF100::kUnknownDevice for an unknown object,
  // kUnknownAttribute for another attribute, -50352 when the text cannot be
  // stored; `value` is then left as it was. Nothing on an error status.
  void getAttributeWideText(const tSSGUID& object, uint32_t attribute, nQXORB100::tWString& value,
                            nQXMDBG100::tStatus2& status) const noexcept;
  // The identity of the object named `name` in the class (kClassDeviceNames);
  // false with kUnknownName when there is none. Nothing on an error status.
  bool getObjectGUIDFromName(uint32_t classId, const wchar_t* name, tSSGUID& object,
                             nQXMDBG100::tStatus2& status) const noexcept;

 private:
  tStorageSession* _session;
  bool _locked = false;
};

// Changes objects under the session's write lock, held while the writer
// lives. A null session makes every operation fail with kInvalidSession.
// Every operation does nothing on an error status.
class QXMHWCF_API tStorageSessionWriterWithLock {
 public:
  tStorageSessionWriterWithLock(tStorageSession* session, nQXMDBG100::tStatus2& status) noexcept;
  ~tStorageSessionWriterWithLock();
  tStorageSessionWriterWithLock(const tStorageSessionWriterWithLock&) = delete;
  tStorageSessionWriterWithLock& operator=(const tStorageSessionWriterWithLock&) = delete;

  // Removes the object (`count` is 1); nQXMHWCF100::kUnknownDevice when there
  // is none.
  void deleteObject(const tSSGUID& object, uint32_t count, nQXMDBG100::tStatus2& status) noexcept;
  // The object's own simulation flag.
  void setSimulation(const tSSGUID& object, uint32_t value, nQXMDBG100::tStatus2& status) noexcept;
  // The object's name (`flags` is 0); -50352 when it cannot be stored.
  void setName(const tSSGUID& object, const wchar_t* name, uint32_t flags, nQXMDBG100::tStatus2& status) noexcept;
  // Makes the changes lasting; they already are in this store.
  void save(nQXMDBG100::tStatus2& status) noexcept;

  bool holdsLock() const noexcept { return _locked; }

 private:
  tStorageSession* _session;
  bool _locked = false;
};

namespace nStorageSessionMultiClass {
// A new object of the class (`count` is 1), with the class's product number
// and no name; kInvalidArgument for a class without product. The identity is
// zero on failure.
QXMHWCF_API tSSGUID createProduct(tStorageSessionWriterWithLock& writer, uint32_t classId, uint32_t count,
                                  nQXMDBG100::tStatus2& status) noexcept;
// A name for a new IVI simulation that no object of the process has had
// ("IVISimDMM" and a number), into `name` of `capacity` characters with the
// terminating NUL; kInvalidArgument when it does not fit.
QXMHWCF_API void generateDefaultNameForIVISimulation(tStorageSessionWriterWithLock& writer, uint32_t classId,
                                                     wchar_t* name, uint32_t capacity,
                                                     nQXMDBG100::tStatus2& status) noexcept;
}  // namespace nStorageSessionMultiClass

namespace nStorageSessionModularInstr {
// The object's IVI-simulation mark.
QXMHWCF_API void setIVISimulation(tStorageSessionWriterWithLock& writer, const tSSGUID& object, uint32_t value,
                                  nQXMDBG100::tStatus2& status) noexcept;
}  // namespace nStorageSessionModularInstr

// The store's catalogue of device classes: one per product of the eight
// multimeter models.
class QXMHWCF_API tCapabilitiesAccessor {
 public:
  // True and the class of the product number; false when the catalogue has
  // none (the status untouched). Nothing on an error status.
  static bool getClassIDFromProductNumber(const tURL& url, uint32_t productNumber, uint32_t& classId,
                                          nQXMDBG100::tStatus2& status) noexcept;
};

}  // namespace nQXMS100
