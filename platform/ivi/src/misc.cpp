// Memory blocks, session properties, value helpers, logical names, the
// class-driver functions and the functions the stand-in does not support.
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "attributes.h"
#include "fork.h"
#include "frame.h"
#include "rangeTable.h"
#include "text.h"

using namespace qxivi;

namespace {

// Refused calls use this to leave their outputs in a defined state, null or 0, so a caller that
// overlooks the status does not read an uninitialised handle or count. A null pointer is skipped,
// which makes such outputs optional.
template <class T>
void zero(T* out) {
  if (out != nullptr) *out = T{};
}

// Logical names are not supported, so every list is empty; the handles are
// tracked so that a stale one is refused instead of freed twice.
struct LogicalNames {
  // Forks: held through gLogicalNamesForkHandlers.
  std::mutex mutex;
  // Holds the address of every list handed out and not yet disposed. Being in the set is what
  // entitles Ivi_DisposeLogicalNamesList to delete a pointer, so nothing may be added that was not
  // made with new EmptyNameList.
  std::unordered_set<void*> lists;
};

// Never destroyed: other libraries' exit handlers may still dispose of lists.
// In the library's own storage, so that making it at load takes no memory.
LogicalNames& logicalNames() {
  // A byte array has no alignment of its own to rely on, so alignas is needed for the mutex and
  // the set built in it. The static pointer below makes the placement new run once, even when
  // threads race for it.
  alignas(LogicalNames) static unsigned char storage[sizeof(LogicalNames)];
  static LogicalNames* instance = new (storage) LogicalNames;
  return *instance;
}

// A fork holds the lists' lock: a child finds it free and the set whole.
qxneutral::tForkHandlers gLogicalNamesForkHandlers{&qxneutral::holdMutex,    &qxneutral::tryHoldMutex,
                                                   &qxneutral::releaseMutex, &qxneutral::releaseMutex,
                                                   &logicalNames().mutex,    "engine logical names"};

// Made and registered when the library loads, so that a fork never makes it.
const bool gLogicalNamesMadeAtLoad = (logicalNames(), forkList().add(gLogicalNamesForkHandlers), true);

// Carries no data. An object still takes at least one byte, so two live lists have different
// addresses and the set can tell them apart.
struct EmptyNameList {};

// Spelled as bits because a NaN cannot be told from another by value; bit_cast carries the pattern
// over unchanged.
constexpr uint64_t kNaNBits = 0xFFF8000000000001ull;
// The order is part of the lookup: Ivi_GetPtrToSpecialViReal64Value indexes this table with
// whichValue minus IVI_VAL_TYPE_NAN, so the entries must follow the order of the type constants.
const ViReal64 kSpecialValues[] = {std::bit_cast<ViReal64>(kNaNBits), HUGE_VAL, -HUGE_VAL};

}  // namespace

// Hands out a zero-filled block and records it in the session's block set, which is how Ivi_Free
// recognises it and Ivi_FreeAll finds it. The output is null on every failure after the pointer
// check.
ViStatus Ivi_Alloc(ViSession vi, ViInt32 memBlockSize, ViAddr* memBlock) {
  return withSession(vi, [&](Session& s) {
    if (memBlock == nullptr) return IVI_ERROR_NULL_POINTER;
    *memBlock = nullptr;
    // Must come before the cast to size_t, where -1 would turn into an enormous size.
    if (memBlockSize < 0) return IVI_ERROR_INVALID_VALUE;
    // A size of 0 asks for one byte, because calloc may answer a zero-sized request with null,
    // which the next line would report as out of memory.
    void* block = std::calloc(memBlockSize == 0 ? 1 : static_cast<size_t>(memBlockSize), 1);
    if (block == nullptr) return IVI_ERROR_OUT_OF_MEMORY;
    // The insertion allocates and can throw. At that point nothing else knows the block, so it is
    // freed here before the exception goes on; the output is still null because it is set only
    // after the insertion.
    try {
      s.blocks.insert(block);
    } catch (...) {
      std::free(block);
      throw;
    }
    *memBlock = block;
    return VI_SUCCESS;
  });
}

ViStatus Ivi_Free(ViSession vi, ViAddr memBlock) {
  return withSession(vi, [&](Session& s) {
    if (memBlock == nullptr) return VI_SUCCESS;
    // The erase doubles as the ownership test: 0 means that this session did not hand the block
    // out or that it was freed already. It has to precede the free, so that a second call with the
    // same pointer is refused.
    if (s.blocks.erase(memBlock) == 0) return IVI_ERROR_INVALID_VALUE;
    std::free(memBlock);
    return VI_SUCCESS;
  });
}

ViStatus Ivi_FreeAll(ViSession vi) {
  return withSession(vi, [&](Session& s) {
    // The set is emptied right after the loop. Addresses left behind would let a later Ivi_Free
    // release the same block twice.
    for (void* block : s.blocks) std::free(block);
    s.blocks.clear();
    return VI_SUCCESS;
  });
}

ViBoolean Ivi_NeedToCheckStatus(ViSession vi) {
  return withSessionOr(vi, VI_FALSE, [](Session& s) { return s.needToCheckStatus ? VI_TRUE : VI_FALSE; });
}

ViStatus Ivi_SetNeedToCheckStatus(ViSession vi, ViBoolean needToCheckStatus) {
  return withSession(vi, [&](Session& s) {
    // Everything but VI_FALSE counts as true, so a caller that passes 2 reads VI_TRUE back.
    s.needToCheckStatus = needToCheckStatus != VI_FALSE;
    return VI_SUCCESS;
  });
}

ViSession Ivi_IOSession(ViSession vi) {
  (void)vi;
  return 0;
}

// The return value has no room for an error status, so VI_FALSE is handed to withSessionOr as the
// fallback. A caller cannot tell that fallback from an attribute that is really off.
ViBoolean Ivi_RangeChecking(ViSession vi) {
  return withSessionOr(vi, VI_FALSE,
                       [](Session& s) { return booleanValue(s, IVI_ATTR_RANGE_CHECK) ? VI_TRUE : VI_FALSE; });
}

ViBoolean Ivi_QueryInstrStatus(ViSession vi) {
  return withSessionOr(
      vi, VI_FALSE, [](Session& s) { return booleanValue(s, IVI_ATTR_QUERY_INSTRUMENT_STATUS) ? VI_TRUE : VI_FALSE; });
}

ViBoolean Ivi_Simulating(ViSession vi) {
  return withSessionOr(vi, VI_FALSE,
                       [](Session& s) { return booleanValue(s, IVI_ATTR_SIMULATE) ? VI_TRUE : VI_FALSE; });
}

ViBoolean Ivi_InterchangeCheck(ViSession vi) {
  return withSessionOr(vi, VI_FALSE,
                       [](Session& s) { return booleanValue(s, IVI_ATTR_INTERCHANGE_CHECK) ? VI_TRUE : VI_FALSE; });
}

// The handle is not looked up, so an invalid session gets the same answer as a valid one.
ViBoolean Ivi_UseSpecificSimulation(ViSession vi) {
  (void)vi;
  return VI_FALSE;
}

ViBoolean Ivi_Spying(ViSession vi) {
  (void)vi;
  return VI_FALSE;
}

ViSession Ivi_SpecificDriverSession(ViSession vi) {
  (void)vi;
  return 0;
}

// The engine keeps no interchange state beyond the warning queue: these
// validate their arguments and report success.
ViStatus Ivi_ResetInterchangeCheck(ViSession vi) {
  return withSession(vi, [](Session&) { return VI_SUCCESS; });
}

// The result is the status of locate alone. The attribute, instance and canonical name it fills in
// are required by its signature and dropped here.
ViStatus Ivi_InterchangeCheckAttribute(ViSession vi, ViConstString channelName, ViAttr attributeId) {
  return withSession(vi, [&](Session& s) {
    Attribute* a = nullptr;
    uint32_t instance = 0;
    ViConstString canonical = nullptr;
    return locate(s, attributeId, 0, channelName, a, instance, canonical);
  });
}

ViStatus Ivi_PerformInterchangeCheck(ViSession vi, ViConstString functionName) {
  (void)functionName;
  return withSession(vi, [](Session&) { return VI_SUCCESS; });
}

// Only the attribute's presence in the session is checked. The method is neither validated nor
// stored, so setting it changes no later behaviour.
ViStatus Ivi_SetInterchangeCheckMethod(ViSession vi, ViAttr attributeId, ViInt32 method) {
  (void)method;
  return withSession(vi, [&](Session& s) {
    Attribute* a = nullptr;
    return findAttribute(s, attributeId, a);
  });
}

// Unlike Ivi_PerformInterchangeCheck, these class functions do not look at the session, so a
// handle of 0 succeeds too.
ViStatus IviDCPwr_InterchangeCheck(ViSession, ViConstString) { return VI_SUCCESS; }
ViStatus IviDmm_InterchangeCheck(ViSession, ViConstString) { return VI_SUCCESS; }
ViStatus IviFgen_InterchangeCheck(ViSession, ViConstString) { return VI_SUCCESS; }
ViStatus IviScope_InterchangeCheck(ViSession, ViConstString) { return VI_SUCCESS; }
ViStatus IviSwtch_InterchangeCheck(ViSession, ViConstString) { return VI_SUCCESS; }
ViStatus IviDmm_DisableUnusedExtensions(ViSession) { return VI_SUCCESS; }
ViStatus IviFgen_DisableUnusedExtensions(ViSession) { return VI_SUCCESS; }
ViStatus IviScope_DisableUnusedExtensions(ViSession) { return VI_SUCCESS; }

// Both limits are inclusive: with 0 and 5, the value 5 passes and 5.1 returns errorCode. A NaN
// value or limit fails the comparison and also returns errorCode, as does every value when the
// limits are reversed.
ViStatus Ivi_CheckNumericRange(ViReal64 value, ViReal64 lowerLimit, ViReal64 upperLimit, ViStatus errorCode) {
  return lowerLimit <= value && value <= upperLimit ? VI_SUCCESS : errorCode;
}

ViStatus Ivi_CoerceBoolean(ViBoolean value, ViBoolean* coercedValue) {
  if (coercedValue == nullptr) return IVI_ERROR_NULL_POINTER;
  *coercedValue = value != VI_FALSE ? VI_TRUE : VI_FALSE;
  return VI_SUCCESS;
}

ViStatus Ivi_CompareWithPrecision(ViInt32 comparePrecision, ViReal64 a, ViReal64 b, ViInt32* result) {
  if (result == nullptr) return IVI_ERROR_NULL_POINTER;
  if (!validPrecision(comparePrecision)) return IVI_ERROR_INVALID_VALUE;
  // Equality within the precision is settled first, and only then does the plain order decide. At
  // three digits 1.000 and 1.004 give 0, while 1.00 and 1.01 give -1. A NaN equals nothing and is
  // not less than anything, so it gives 1.
  if (sameReal(a, b, precisionDigits(comparePrecision))) {
    *result = 0;
  } else {
    *result = a < b ? -1 : 1;
  }
  return VI_SUCCESS;
}

ViStatus Ivi_GetViReal64Type(ViReal64 value, ViInt32* type) {
  if (type == nullptr) return IVI_ERROR_NULL_POINTER;
  // NaN has to be sorted out by isnan, as every ordered comparison with it is false. The sign test
  // further down is reached only for infinities.
  if (std::isnan(value)) {
    *type = IVI_VAL_TYPE_NAN;
  } else if (std::isinf(value)) {
    *type = value > 0 ? IVI_VAL_TYPE_PINF : IVI_VAL_TYPE_NINF;
  } else {
    *type = IVI_VAL_TYPE_NORMAL;
  }
  return VI_SUCCESS;
}

ViReal64* Ivi_GetPtrToSpecialViReal64Value(ViInt32 whichValue) {
  // Refuses with null instead of indexing outside kSpecialValues.
  if (whichValue < IVI_VAL_TYPE_NAN || whichValue > IVI_VAL_TYPE_NINF) return nullptr;
  // Read-only storage: a caller that writes through the pointer faults
  // instead of changing the value for everybody.
  return const_cast<ViReal64*>(&kSpecialValues[whichValue - IVI_VAL_TYPE_NAN]);
}

ViStatus Ivi_GetLogicalNamesList(ViAddr* logicalNamesList, ViInt32* numLogicalNames) {
  // Both outputs are cleared before the null check, so if one pointer is missing the other still
  // receives its null or 0. The count keeps this 0 on success as well.
  zero(logicalNamesList);
  zero(numLogicalNames);
  if (logicalNamesList == nullptr || numLogicalNames == nullptr) return IVI_ERROR_NULL_POINTER;
  return guarded([&]() -> ViStatus {
    auto list = std::make_unique<EmptyNameList>();
    LogicalNames& names = logicalNames();
    std::lock_guard<std::mutex> hold(names.mutex);
    // The unique_ptr keeps ownership until the set has the address. If the insertion throws, the
    // list is deleted on the way out; release comes afterwards, when disposal can find it.
    names.lists.insert(list.get());
    *logicalNamesList = list.release();
    return VI_SUCCESS;
  });
}

ViStatus Ivi_GetNthLogicalName(ViAddr logicalNamesList, ViInt32 index, ViInt32 bufSize, ViChar* logicalName) {
  (void)index;
  // A null buffer is accepted only together with a size of 0. Otherwise the buffer is terminated
  // before the handle is checked, so it reads as an empty string whatever error follows.
  if (bufSize != 0 && logicalName == nullptr) return IVI_ERROR_NULL_POINTER;
  if (bufSize != 0) logicalName[0] = '\0';
  if (logicalNamesList == nullptr) return IVI_ERROR_NULL_POINTER;
  // No list holds a name, so every index is out of range.
  return IVI_ERROR_INVALID_VALUE;
}

ViStatus Ivi_DisposeLogicalNamesList(ViAddr logicalNamesList) {
  if (logicalNamesList == nullptr) return VI_SUCCESS;
  return guarded([&]() -> ViStatus {
    LogicalNames& names = logicalNames();
    std::lock_guard<std::mutex> hold(names.mutex);
    // Erasing under the lock decides who deletes: of two threads disposing of the same handle, one
    // sees 1 and the other 0.
    if (names.lists.erase(logicalNamesList) == 0) return IVI_ERROR_INVALID_VALUE;
    // The cast back to the type used at creation is required, because deleting through a void
    // pointer is undefined.
    delete static_cast<EmptyNameList*>(logicalNamesList);
    return VI_SUCCESS;
  });
}

// Not supported: instrument I/O, class-driver and simulation-driver
// sessions, function pointers, the configuration store and spying.

ViStatus Ivi_ReadToFile(ViSession, ViSession, ViConstString, ViInt32, ViInt32, ViInt32* totalBytesWritten) {
  zero(totalBytesWritten);
  return IVI_ERROR_FUNCTION_NOT_SUPPORTED;
}

ViStatus Ivi_WriteFromFile(ViSession, ViSession, ViConstString, ViInt32, ViInt32, ViInt32* totalBytesWritten) {
  zero(totalBytesWritten);
  return IVI_ERROR_FUNCTION_NOT_SUPPORTED;
}

ViStatus Ivi_viWrite(ViSession, ViSession, ViConstString, ViInt32, ViInt32* returnCount) {
  zero(returnCount);
  return IVI_ERROR_FUNCTION_NOT_SUPPORTED;
}

ViStatus Ivi_viRead(ViSession, ViSession, ViInt32 count, ViChar* buffer, ViInt32* returnCount) {
  // The count is tested for being positive before the cast, since a negative one would become a
  // huge length for memset. The buffer is cleared although nothing is read, so it holds no stale
  // bytes.
  if (buffer != nullptr && count > 0) std::memset(buffer, 0, static_cast<size_t>(count));
  zero(returnCount);
  return IVI_ERROR_FUNCTION_NOT_SUPPORTED;
}

ViStatus Ivi_PerformClassInterchangeCheck(ViSession, ViConstString) { return IVI_ERROR_FUNCTION_NOT_SUPPORTED; }

ViStatus Ivi_ClassDriverNew(ViConstString, ViConstString, ViConstString, ViSession* newVi) {
  zero(newVi);
  return IVI_ERROR_FUNCTION_NOT_SUPPORTED;
}

ViStatus Ivi_ClassFunctionCapabilities(ViSession, ViConstString) { return IVI_ERROR_FUNCTION_NOT_SUPPORTED; }

ViStatus Ivi_GetClassDriverStatusDesc(ViSession, ViStatus, ViChar* messageBuf) {
  // No size is passed in, so just the first byte is written; that is enough for an empty string.
  if (messageBuf != nullptr) messageBuf[0] = '\0';
  return IVI_ERROR_FUNCTION_NOT_SUPPORTED;
}

ViStatus Ivi_SetSpecificDriverSession(ViSession, ViSession) { return IVI_ERROR_FUNCTION_NOT_SUPPORTED; }

ViStatus Ivi_LoadSimulationDriver(ViSession, ViConstString) { return IVI_ERROR_FUNCTION_NOT_SUPPORTED; }

ViStatus Ivi_GetSimulationSession(ViSession, ViSession* simulationVi) {
  zero(simulationVi);
  return IVI_ERROR_FUNCTION_NOT_SUPPORTED;
}

ViStatus Ivi_CloseSimulationSession(ViSession) { return IVI_ERROR_FUNCTION_NOT_SUPPORTED; }

ViStatus Ivi_GetFunctionPtr(ViSession, ViInt32, ViAddr* functionPtr) {
  // The caller gets a null pointer along with the error, so a test of the pointer alone also shows
  // that there is no function.
  zero(functionPtr);
  return IVI_ERROR_FUNCTION_NOT_SUPPORTED;
}

ViStatus Ivi_GetFunctionPtrByName(ViSession, ViConstString, ViAddr* functionPtr) {
  zero(functionPtr);
  return IVI_ERROR_FUNCTION_NOT_SUPPORTED;
}

ViStatus Ivi_GetSimulationDriverFunctionPtr(ViSession, ViConstString, ViAddr* functionPtr) {
  zero(functionPtr);
  return IVI_ERROR_FUNCTION_NOT_SUPPORTED;
}

ViStatus Ivi_SimulationDriverNew(ViConstString, ViConstString, ViSession* newVi) {
  zero(newVi);
  return IVI_ERROR_FUNCTION_NOT_SUPPORTED;
}

ViStatus Ivi_ApplySimulationDriverDefaultSetup(ViSession) { return IVI_ERROR_FUNCTION_NOT_SUPPORTED; }

ViStatus Ivi_GetConfigStoreHandle(ViAddr* configStoreHandle) {
  zero(configStoreHandle);
  return IVI_ERROR_FUNCTION_NOT_SUPPORTED;
}

ViStatus Ivi_AttachToConfigStoreHandle(ViAddr) { return IVI_ERROR_FUNCTION_NOT_SUPPORTED; }

ViStatus Ivi_GetSpyingFromLogicalName(ViConstString, ViBoolean* spying) {
  zero(spying);
  return IVI_ERROR_FUNCTION_NOT_SUPPORTED;
}
