#pragma once
// Runtimes: a set of device primitives deployed from change lists, reserved
// as a whole and driven by primitive operations.
//
// Primitive IDs: allocateRuntimePrimitiveID gives IDs that are unique in the
// process and never 0xFFFFFFFF (that value on an error status).
// releaseRuntimePrimitiveID of 0xFFFFFFFF is recorded and changes nothing; of
// an ID this runtime did not allocate, kUnknownPrimitive. A released ID's primitive
// leaves the runtime.
//
// applyChangeList runs the entries in order and stops at the first failure:
//   add     the supervisor named with the settings decodes them (see
//           qxmrl/testing.h for the built-in supervisors and their formats)
//           and keeps them; kUnknownSupervisor, kMalformedSettings,
//           kUnknownPrimitive (ID not allocated here), kAlreadyDeployed;
//   update  the deployed primitive's supervisor decodes the new settings;
//           kUnknownPrimitive when it is not deployed;
//   remove  the primitive leaves the runtime.
//
// Supervisors registered by name. A name that is not a built-in supervisor
// is looked up in the class registry; when it resolves to a
// nQXMRL100::iPrimitiveSupervisor (qxmrl/primitiveSupervisor.h), an added
// entry gets that supervisor, created by name, and the settings are created
// again by the registered name of their class (kept when they entered the
// list), read back from the bytes the list serialized, handed to
// bindSettings and deleted through their class; an update reaches
// updateSettings the same way. Settings that cannot be made again, or that
// read back with a warning, leftover bytes or another primitive ID, give
// kMalformedSettings; a name the registry has but that is no primitive
// supervisor, kUnknownSupervisor. The primitive's device is the nil
// identity. Its operations call control(operation, input, output, status)
// synchronously, after a scripted reply for {nil identity, supervisor name,
// operation}, which answers first and skips the supervisor. Destroying the
// runtime, releasing the ID and a remove entry delete the supervisor
// through its class.
//
// The runtime never holds its lock while it calls the client's code (the
// supervisor, the settings, the registry's create and delete functions):
// that code may call the framework again on the same thread.
// A non-volatile-storage primitive deployed into a reserved runtime gets its
// working copy at once.
//
// Reservation: prepareReserve (unreserved -> prepared), reserve (prepared ->
// reserved), prepareUnreserve (reserved -> releasing), unreserve (prepared,
// reserved or releasing -> unreserved), recover (any -> unreserved, never
// fails). A step out of order gives kRuntimeState. reserve fills the working
// copy of each non-volatile-storage primitive from its device's EEPROM image;
// unreserve and recover drop the copies, and with them what was set and not
// flushed.
//
// control (operation block, input, output, status): the operation block is 8
// bytes, {U32 runtime primitive ID, U32 operation} in the block encoding
// (kMalformedOperation otherwise). The primitive must be deployed
// (kUnknownPrimitive) and the runtime reserved (kRuntimeState). A scripted
// reply for the device, supervisor and operation answers first; then the
// registered supervisor, or the non-volatile-storage operations:
//   257 write  input {U16 address, U32 length, length bytes}: copy and image
//   258 read   input {U16 address, U32 length}; output receives length bytes
//              of the copy
//   259 set    input as 257: the copy only
//   260 flush  the copy to the image
//   261 reload the image to the copy
//   262        recorded, changes nothing
// an access past byte 65535 gives kEEPROMOutOfRange, an input of another
// layout kMalformedOperation. Any other operation succeeds and writes nothing.
//
// Every call on an error status does nothing and is not recorded; the others
// are recorded (qxmrl/testing.h). Tests can make any step fail.
//
// tRuntimeFactory::createRuntime returns null on an error status, and null
// without touching the status when memory is short or a test made it fail
// (the caller reports). destroyRuntime frees the runtime on any status (null
// accepted) without releasing anything first. The form with a location
// refuses any location but nQXMRL120::kLocalLocation with kUnknownLocation
// (null, nothing recorded) before it runs as the other.

#include <cstdint>

#include "qxmdbg/tStatus2.h"
#include "qxmrl/changeList.h"
#include "qxmrl/controlParameterBlock.h"
#include "qxmrl/export.h"
#include "qxorb/tObject.h"
#include "qxorb/tString.h"

namespace nQXMRL110 {

class QXMRL_API iRuntime {
 public:
  static constexpr uint32_t kNoRuntimePrimitiveID = 0xFFFFFFFF;

  virtual ~iRuntime();

  virtual uint32_t allocateRuntimePrimitiveID(nQXMDBG100::tStatus2& status) = 0;
  virtual void releaseRuntimePrimitiveID(uint32_t id, nQXMDBG100::tStatus2& status) = 0;
  virtual void applyChangeList(nQXMRL100::iRuntimeSpecificationChangeList& changeList,
                               nQXMDBG100::tStatus2& status) = 0;

  virtual void prepareReserve(nQXMDBG100::tStatus2& status) = 0;
  virtual void reserve(nQXMDBG100::tStatus2& status) = 0;
  virtual void prepareUnreserve(nQXMDBG100::tStatus2& status) = 0;
  virtual void unreserve(nQXMDBG100::tStatus2& status) = 0;
  virtual void recover(nQXMDBG100::tStatus2& status) = 0;

  virtual void control(nQXMRL100::iControlParameterBlock& operation, nQXMRL100::iControlParameterBlock* input,
                       nQXMRL100::iControlParameterBlock* output, nQXMDBG100::tStatus2& status) = 0;

  // The supervisor of a deployed primitive; kUnknownPrimitive when the ID has
  // none here.
  virtual void getSupervisorClassName(uint32_t id, nQXORB100::tString& name, nQXMDBG100::tStatus2& status) const = 0;
  // The supervisor object of a deployed primitive: a registered
  // supervisor's, and for a built-in supervisor whose name the class
  // registry has (the buffer-stream services register theirs) one made on
  // the first lookup; the runtime keeps it while the primitive is deployed.
  // Null for other supervisors; kUnknownPrimitive (and null) when the ID has
  // none here; null on an error status.
  virtual nQXORB100::tObject* getSupervisor(uint32_t id, nQXMDBG100::tStatus2& status) const = 0;

 protected:
  iRuntime() noexcept = default;
};

class QXMRL_API tRuntimeFactory {
 public:
  static iRuntime* createRuntime(nQXMDBG100::tStatus2& status) noexcept;
  static iRuntime* createRuntime(const char* location, nQXMDBG100::tStatus2& status) noexcept;
  static void destroyRuntime(iRuntime* runtime, nQXMDBG100::tStatus2& status) noexcept;
};

}  // namespace nQXMRL110
