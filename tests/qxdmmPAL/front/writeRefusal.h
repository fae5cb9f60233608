#pragma once
// Every attribute write of a session numbered and any one of them refused
// from inside the engine's write: a write callback of the test's own on
// every attribute, which calls the attribute's own write callback, if any,
// and then refuses the write whose number was armed. No check made before
// a write can see that refusal, and whatever the attribute's own callback
// wrote stays written unless the caller of the write puts it back.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "qxivi/callbacks.h"
#include "qxivi/engine.h"

namespace fronttest {

// What an armed write returns: the driver's internal error, a code no
// check gives for a value.
inline constexpr ViStatus kWriteRefused = static_cast<ViStatus>(0xBFFA4006);

// The session's writes while the callbacks are installed. Writes are
// numbered from 1 in the order they start (a write its callback makes
// inside another comes after it).
struct tWriteCount {
  ViSession session = 0;
  std::map<ViAttr, ViAddr> originals;
  int writes = 0;
  // The number of the write to refuse; 0: none.
  int refuseAt = 0;
  // The attribute of the refused write.
  ViAttr refused = 0;
  // Every write in order, for a report.
  std::vector<ViAttr> order;
};

inline tWriteCount gWriteCount;

template <class T>
ViStatus numberedWrite(ViSession vi, ViSession io, ViConstString channel, ViAttr id, T value) {
  using tWrite = ViStatus (*)(ViSession, ViSession, ViConstString, ViAttr, T);
  const int number = ++gWriteCount.writes;
  gWriteCount.order.push_back(id);
  const auto found = gWriteCount.originals.find(id);
  const ViAddr original = found != gWriteCount.originals.end() ? found->second : nullptr;
  const ViStatus status = original != nullptr ? reinterpret_cast<tWrite>(original)(vi, io, channel, id, value) : 0;
  if (status < 0 || number != gWriteCount.refuseAt) return status;
  gWriteCount.refused = id;
  return kWriteRefused;
}

inline ViAddr numberedWriteOfType(ViInt32 type) {
  switch (type) {
    case IVI_VAL_INT32:
      return reinterpret_cast<ViAddr>(&numberedWrite<ViInt32>);
    case IVI_VAL_INT64:
      return reinterpret_cast<ViAddr>(&numberedWrite<ViInt64>);
    case IVI_VAL_REAL64:
      return reinterpret_cast<ViAddr>(&numberedWrite<ViReal64>);
    case IVI_VAL_BOOLEAN:
      return reinterpret_cast<ViAddr>(&numberedWrite<ViBoolean>);
    case IVI_VAL_SESSION:
      return reinterpret_cast<ViAddr>(&numberedWrite<ViSession>);
    case IVI_VAL_ADDR:
      return reinterpret_cast<ViAddr>(&numberedWrite<ViAddr>);
    case IVI_VAL_STRING:
      return reinterpret_cast<ViAddr>(&numberedWrite<ViConstString>);
    default:
      return nullptr;
  }
}

// The numbered writes on every attribute of `vi` for a scope; one session
// at a time. Nothing is armed until `refuse` is called.
class tWriteRefusal {
 public:
  explicit tWriteRefusal(ViSession vi) {
    EXPECT_EQ(gWriteCount.session, 0u) << "numbered writes on two sessions";
    gWriteCount = tWriteCount{};
    gWriteCount.session = vi;
    ViInt32 count = 0;
    EXPECT_EQ(Ivi_GetNumAttributes(vi, &count), VI_SUCCESS);
    for (ViInt32 i = 1; i <= count; ++i) {
      ViAttr id = 0;
      ViInt32 type = 0;
      ViAddr original = nullptr;
      if (Ivi_GetNthAttribute(vi, i, &id) < 0 || Ivi_GetAttributeType(vi, id, &type) < 0 ||
          Ivi_GetAttrCallback(vi, id, IVI_VAL_WRITE_CALLBACK, &original) < 0) {
        ADD_FAILURE() << "attribute " << i << " of " << count;
        continue;
      }
      const ViAddr numbered = numberedWriteOfType(type);
      if (numbered == nullptr) continue;
      gWriteCount.originals[id] = original;
      EXPECT_EQ(Ivi_SetAttrCallback(vi, id, IVI_VAL_WRITE_CALLBACK, numbered), VI_SUCCESS) << id;
    }
  }
  ~tWriteRefusal() {
    for (const auto& [id, original] : gWriteCount.originals) {
      EXPECT_EQ(Ivi_SetAttrCallback(gWriteCount.session, id, IVI_VAL_WRITE_CALLBACK, original), VI_SUCCESS) << id;
    }
    gWriteCount = tWriteCount{};
  }
  tWriteRefusal(const tWriteRefusal&) = delete;
  tWriteRefusal& operator=(const tWriteRefusal&) = delete;

  // Counts from 0 again and refuses write `number` (0: none).
  void refuse(int number) {
    gWriteCount.writes = 0;
    gWriteCount.refuseAt = number;
    gWriteCount.refused = 0;
    gWriteCount.order.clear();
  }
  // Writes since `refuse`, and whether the armed one came.
  int writes() const { return gWriteCount.writes; }
  bool refused() const { return gWriteCount.refused != 0; }
  ViAttr refusedAttribute() const { return gWriteCount.refused; }
  const std::vector<ViAttr>& order() const { return gWriteCount.order; }
};

}  // namespace fronttest
