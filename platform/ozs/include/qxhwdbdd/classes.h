/*
 * Gives each class the same static identity, metaclass holder, member chain and virtual overrides
 * through one macro, so the class bodies differ only in their properties. New makes a bare object
 * in which the properties have just their member initializers; InitializeInstance is a separate
 * step that then writes the GUIDs, integers and blobs. A device refers to its bus, and
 * CQXHWDBKVELCapabilities to two other objects, by object ID. Those relations hold no reference,
 * so something else, such as the database the objects were added to, has to keep the targets
 * alive.
 */
#pragma once
// The hardware-database classes that device plug-ins derive from or create
// as children. Properties are public members; where only their position
// matters they are named first, second, third. Each class registers its
// metaclass when the library loads. InitializeInstance creates no children
// and sets the defaults of qxhwdbdd/testing.h.

#include <cstdint>

#include "ozs/blob.h"
#include "ozs/members.h"
#include "ozs/metaClass.h"
#include "ozs/persist.h"
#include "ozs/records.h"
#include "ozs/swizzlers.h"
#include "qxhwdbdd/export.h"

// Opens with public:, so the properties written after it in each class are public as well.
// getMembers returns the address of the class's own FMembers, which InitializeClass sets through
// CreateMetadata. FMeta owns the metaclass, which creates objects through New.
#define QXHWDB_PERSISTENT_CLASS(name)                                              \
 public:                                                                           \
  name() noexcept;                                                                 \
  ~name() override;                                                                \
  int getClassID() const override;                                                 \
  CNeoRecordMember** getMembers() const override;                                  \
  static const OzsGUID ID;                                                         \
  static const ClassDataRecord ClassData;                                          \
  static CNeoMetaSwizzler FMeta;                                                   \
  static CNeoRecordMember* FMembers;                                               \
  static int InitializeClass();                                                    \
  static void New(CNeoSwizzler& out);                                              \
  static CNeoRecordMember* CreateMetadata(CNeoRecordMember* members, int classID); \
  static int InitializeInstance(CNeoPersist* object, int flag, long tagCount, const long* tags);

class QXHWDBDD_API CQXHWDBHWDBPCIBus : public CNeoPersist {
  QXHWDB_PERSISTENT_CLASS(CQXHWDBHWDBPCIBus)
  int64_t first = 0;
};

class QXHWDBDD_API CQXHWDBHWDBPXIBus : public CNeoPersist {
  QXHWDB_PERSISTENT_CLASS(CQXHWDBHWDBPXIBus)
  int64_t first = 0;
};

class QXHWDBDD_API CQXHWDBHWDBPCIeBus : public CNeoPersist {
  QXHWDB_PERSISTENT_CLASS(CQXHWDBHWDBPCIeBus)
  int64_t first = 0;
};

class QXHWDBDD_API CQXHWDBHWDBMBDCUSBBus : public CNeoPersist {
  QXHWDB_PERSISTENT_CLASS(CQXHWDBHWDBMBDCUSBBus)
  int64_t first = 0;
};

class QXHWDBDD_API CQXHWDBHWDBMeasurementDevice : public CNeoPersist {
  QXHWDB_PERSISTENT_CLASS(CQXHWDBHWDBMeasurementDevice)
  int64_t productNumber = 0;
  // Stores the ID the bus has at the moment of the assignment. A bus that no database has added
  // yet still has ID 0, which reads as no relation, so the bus must be added before it is assigned
  // here.
  CNeoIDSwizzler bus;     // member tag 0x20C00012
  ENeoBlob capabilities;  // member tag 0xE2C0C014
  ENeoBlob productName;
  // The member chain describes this array, like integers below, with one entry for the whole
  // array, not one per element.
  ENeoBlob blobs[5];
  int64_t integers[2] = {};
};

class QXHWDBDD_API CQXHWDBKVELCapabilities : public CNeoPersist {
  QXHWDB_PERSISTENT_CLASS(CQXHWDBKVELCapabilities)
  int64_t first = 0;
  ENeoBlob blobs[3];
  // InitializeInstance writes neither this relation nor the next, so both stay 0 until assigned.
  CNeoIDSwizzler communication;     // member tag 0x20C00019
  CNeoIDSwizzler pxiCommunication;  // member tag 0x20C0001A
};

class QXHWDBDD_API CQXHWDBKVELCommunicationCapabilities : public CNeoPersist {
  QXHWDB_PERSISTENT_CLASS(CQXHWDBKVELCommunicationCapabilities)
  int64_t integers[10] = {};
};

class QXHWDBDD_API CQXHWDBHWDBCalibrationDisplayCapabilities : public CNeoPersist {
  QXHWDB_PERSISTENT_CLASS(CQXHWDBHWDBCalibrationDisplayCapabilities)
  int64_t first = 0;
};

class QXHWDBDD_API CQXHWDBHWDBSelfTestPreferences : public CNeoPersist {
  QXHWDB_PERSISTENT_CLASS(CQXHWDBHWDBSelfTestPreferences)
  int64_t first = 0;
};

class QXHWDBDD_API CQXHWDBHWDBDocumentationDisplayCapabilities : public CNeoPersist {
  QXHWDB_PERSISTENT_CLASS(CQXHWDBHWDBDocumentationDisplayCapabilities)
  ENeoBlob first;
};

class QXHWDBDD_API CQXHWDBHWDBWDMCapabilities : public CNeoPersist {
  QXHWDB_PERSISTENT_CLASS(CQXHWDBHWDBWDMCapabilities)
  ENeoBlob first;
};

class QXHWDBDD_API CQXHWDBHWDBOfflineDeviceCapabilities : public CNeoPersist {
  QXHWDB_PERSISTENT_CLASS(CQXHWDBHWDBOfflineDeviceCapabilities)
  int64_t first = 0;
  int64_t second = 0;
  int64_t third = 0;
};

class QXHWDBDD_API CQXHWDBHWDBDriverFinalizerCapabilities : public CNeoPersist {
  QXHWDB_PERSISTENT_CLASS(CQXHWDBHWDBDriverFinalizerCapabilities)
  ENeoBlob first;
};

#undef QXHWDB_PERSISTENT_CLASS
