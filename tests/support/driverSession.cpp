/*
 * Registers a device with the hardware configuration, opens an IVI session and gives it the
 * private attributes, the device's identity and a new attribute-state table. The constructor runs
 * these steps through setUp, which stops at the first failure and leaves what it has made in the
 * members. The destructor works from those members, so it also cleans up after a partial set-up.
 */
#include "driverSession.h"

#include <gtest/gtest.h>

#include "driverCommon/qxdmmAttributes.h"
#include "orbTestSupport.h"
#include "qxmhwcf/testing.h"

namespace qxtest {

namespace {

// The plug-in's private attributes, in the order it adds them.
struct tPrivateAttribute {
  ViAttr id;
  const char* name;
  ViInt32 type;
  ViInt32 flags;
};

// The type of a row selects the call in addPrivate that creates it, and the flags are passed on
// unchanged.
constexpr tPrivateAttribute kPrivateAttributes[] = {
    {QXDMM_ATTR_DO_INTERCHANGE_CHECK_IN_INITIATE, "QXDMM_ATTR_DO_INTERCHANGE_CHECK_IN_INITIATE", IVI_VAL_BOOLEAN, 32920},
    {QXDMM_ATTR_EXTCAL_VALID, "QXDMM_ATTR_EXTCAL_VALID", IVI_VAL_BOOLEAN, 32920},
    {QXDMM_ATTR_EXTCAL_STARTED, "QXDMM_ATTR_EXTCAL_STARTED", IVI_VAL_BOOLEAN, 32920},
    {QXDMM_ATTR_IVISIM_DEVICE_GUID_PTR, "QXDMM_ATTR_IVISIM_DEVICE_GUID_PTR", IVI_VAL_ADDR, 32920},
    {QXDMM_ATTR_IVISIM_DEVICE_PTR, "QXDMM_ATTR_IVISIM_DEVICE_PTR", IVI_VAL_ADDR, 32920},
    {QXDMM_ATTR_SUBLIB_HANDLE, "QXDMM_ATTR_SUBLIB_HANDLE", IVI_VAL_ADDR, 24},
    {QXDMM_ATTR_SUBLIB_FUNCS, "QXDMM_ATTR_SUBLIB_FUNCS", IVI_VAL_ADDR, 32856},
    {QXDMM_ATTR_CONFIG_DEVICE_GUID, "QXDMM_ATTR_CONFIG_DEVICE_GUID", IVI_VAL_ADDR, 32856},
    {QXDMM_ATTR_KVEL_COMM_PATH, "QXDMM_ATTR_KVEL_COMM_PATH", IVI_VAL_INT32, 24},
    {QXDMM_ATTR_CONFIG_PRODUCT_NUMBER, "QXDMM_ATTR_CONFIG_PRODUCT_NUMBER", IVI_VAL_INT32, 32912},
    {QXDMM_ATTR_REMOTE_SESSION_MANAGER_PTR, "QXDMM_ATTR_REMOTE_SESSION_MANAGER_PTR", IVI_VAL_ADDR, 24},
    {QXDMM_ATTR_SERIAL_NUMBER, "QXDMM_ATTR_SERIAL_NUMBER", IVI_VAL_STRING, 16},
    {QXDMM_ATTR_FETCH_CACHE_PTR, "QXDMM_ATTR_FETCH_CACHE_PTR", IVI_VAL_ADDR, 24},
    {QXDMM_ATTR_ATTRIBUTE_STATE_PTR, "QXDMM_ATTR_ATTRIBUTE_STATE_PTR", IVI_VAL_ADDR, 32856},
};

ViStatus addPrivate(ViSession vi, const tPrivateAttribute& a) {
  switch (a.type) {
    case IVI_VAL_BOOLEAN:
      // The comparison gives the initial value: true for the interchange check, false for the
      // other boolean attributes.
      return Ivi_AddAttributeViBoolean(vi, a.id, a.name, a.id == QXDMM_ATTR_DO_INTERCHANGE_CHECK_IN_INITIATE, a.flags,
                                       nullptr, nullptr);
    case IVI_VAL_INT32:
      return Ivi_AddAttributeViInt32(vi, a.id, a.name, 0, a.flags, nullptr, nullptr, nullptr);
    case IVI_VAL_STRING:
      return Ivi_AddAttributeViString(vi, a.id, a.name, "", a.flags, nullptr, nullptr);
    // Takes the address rows. A row of any further type would also land here, so a new type needs
    // a case of its own.
    default:
      return Ivi_AddAttributeViAddr(vi, a.id, a.name, nullptr, a.flags, nullptr, nullptr);
  }
}

}  // namespace

tDriverSession::tDriverSession(int32_t productNumber, uint8_t identityByte, bool simulated)
    : _device(guidOf(identityByte)) {
  // The device is registered before the session is set up. The identity byte also makes its name:
  // 0x40 gives "Dev64".
  qxmhwcf_test::addDevice(
      {_device, "Dev" + std::to_string(identityByte), static_cast<uint32_t>(productNumber), simulated});
  _ready = setUp(productNumber, simulated);
  // A constructor cannot use the asserting macros, which return a value-less result, so the
  // outcome is kept for ready().
  EXPECT_TRUE(_ready) << "the driver session could not be set up";
}

bool tDriverSession::setUp(int32_t productNumber, bool simulated) {
  if (Ivi_SpecificDriverNew("qxDMM", simulated ? "Simulate=1" : "Simulate=0", &_vi) != VI_SUCCESS) return false;
  for (const tPrivateAttribute& a : kPrivateAttributes) {
    if (addPrivate(_vi, a) != VI_SUCCESS) return false;
  }
  // The session is given a pointer to the member itself, so this object must stay in place while
  // the session lives.
  if (Ivi_SetAttributeViInt32(_vi, "", QXDMM_ATTR_CONFIG_PRODUCT_NUMBER, 0, productNumber) != VI_SUCCESS ||
      Ivi_SetAttributeViAddr(_vi, "", QXDMM_ATTR_CONFIG_DEVICE_GUID, 0, &_device) != VI_SUCCESS) {
    return false;
  }
  // The member owns the table before the attribute is set, so the destructor frees it even when
  // that call fails.
  _table = new nQXDMM220::tAttributeStateTable;
  return _table != nullptr &&
         Ivi_SetAttributeViAddr(_vi, "", QXDMM_ATTR_ATTRIBUTE_STATE_PTR, 0, _table) == VI_SUCCESS;
}

// Releases in the reverse order of the set-up: table, session, device. A table never made is null,
// which delete accepts, and a zero handle means there is no session to dispose of.
tDriverSession::~tDriverSession() {
  delete _table;
  if (_vi != 0) {
    EXPECT_EQ(Ivi_Dispose(_vi), VI_SUCCESS);
  }
  qxmhwcf_test::removeDevice(_device);
}

}  // namespace qxtest
