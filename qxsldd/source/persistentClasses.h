/*
 * Turns each row of the identity table into a class declaration, so that the classes differ only
 * in name, base and identity. The static InitializeInstance methods form a chain: each calls the
 * one of its tBase and then adds its own part to the same object. Shared templates rely on tBase
 * and kClassID being present in every class declared here. Checks beside each class stop the build
 * when its size or its ID is out of line.
 */
#pragma once
// The 21 persistent classes of the dictionary, all of one pattern: no data of
// their own (every property lives in a base of the configuration database),
// overrides of the destructors, getClassID and getMembers only, and the
// statics the database reaches through each class's ClassData record.

#include <cstdint>

#include "identities.h"
#include "ozs/members.h"
#include "ozs/metaClass.h"
#include "ozs/persist.h"
#include "ozs/records.h"
#include "ozs/swizzlers.h"
#include "qxhwdbdd/classes.h"
#include "qxneutral/guidText.h"

// Keeps the marked classes and functions exported even when the library is built with hidden
// visibility by default.
#define QXSLDD_API __attribute__((visibility("default")))

// InitializeInstance is static and hides the base's method of the same name, hence the explicit
// tBase:: calls in the definitions. kClassID is an enumerator, a constant that needs no storage or
// definition. A data member or a new virtual base would break the size check.
#define QXSL_DECLARE_CLASS(name, base, idNumber, guidText, displayName)                            \
  class QXSLDD_API name : public base {                                                            \
   public:                                                                                         \
    using tBase = base;                                                                            \
    enum : int32_t { kClassID = idNumber };                                                        \
    name() noexcept;                                                                               \
    ~name() override;                                                                              \
    int getClassID() const override;                                                               \
    CNeoRecordMember** getMembers() const override;                                                \
    static const OzsGUID ID;                                                                       \
    static const ClassDataRecord ClassData;                                                        \
    static CNeoMetaSwizzler FMeta;                                                                 \
    static bool FMetaInited;                                                                       \
    static CNeoRecordMember* FMembers;                                                             \
    static CNeoRecordMember* CreateMetadata(CNeoRecordMember* members, int classID);               \
    static int InitializeClass();                                                                  \
    static void New(CNeoSwizzler& out);                                                            \
    static int InitializeInstance(CNeoPersist* object, int flag, long tagCount, const long* tags); \
  };                                                                                               \
  static_assert(sizeof(name) == sizeof(base), #name " must be exactly as large as its base");      \
  static_assert(ozsClassIdOfGuid(qxneutral::guidFromText<OzsGUID>(guidText)) == (idNumber),             \
                #name ": the class ID does not follow from the GUID");

// A class can derive only from a complete one, so a row must stand below its base's row:
// CQXSLUSBV22ADevice, then CQXSLUSBV22A, then CQXSLUSBDMMLoader.
QXSL_IDENTITY_TABLE(QXSL_DECLARE_CLASS)

#undef QXSL_DECLARE_CLASS
