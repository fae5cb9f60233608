#pragma once
// Attribute store of a session: lookup, channel resolution, access rules,
// creation.

#include <cstdint>

#include "frame.h"
#include "session.h"

namespace qxivi {

// IVI_ERROR_INVALID_ATTRIBUTE when the session has no such attribute.
ViStatus findAttribute(Session& s, ViAttr id, Attribute*& out);
// The frame of an export that works on one attribute: the session, then
// IVI_ERROR_NULL_POINTER when `argumentsValid` is false, then the lookup;
// `body(Session&, Attribute&)` runs when all three succeed.
template <class Body>
ViStatus withAttribute(ViSession vi, ViAttr id, bool argumentsValid, Body&& body) noexcept {
  return withSession(vi, [&](Session& s) {
    if (!argumentsValid) return IVI_ERROR_NULL_POINTER;
    Attribute* a = nullptr;
    const ViStatus status = findAttribute(s, id, a);
    if (status != 0) return status;
    return body(s, *a);
  });
}
template <class Body>
ViStatus withAttribute(ViSession vi, ViAttr id, Body&& body) noexcept {
  return withAttribute(vi, id, true, static_cast<Body&&>(body));
}
// Also IVI_ERROR_INVALID_ATTRIBUTE when the attribute is flagged not supported.
ViStatus findSupported(Session& s, ViAttr id, Attribute*& out);

// The instance a channel name selects, and the name the callbacks see: the
// instance's own name for a repeated attribute, "" otherwise.
ViStatus resolveInstance(Session& s, Attribute& a, ViConstString channel, uint32_t& instance, ViConstString& canonical);

// Lookup, support, type (0: any) and channel, in that order.
ViStatus locate(Session& s, ViAttr id, ViInt32 type, ViConstString channel, Attribute*& a, uint32_t& instance,
                ViConstString& canonical);

ViStatus checkWritable(const Attribute& a, ViInt32 optionFlags);
ViStatus checkReadable(const Attribute& a, ViInt32 optionFlags);

struct AttributeSpec {
  ViConstString repCapName;  // null: not repeated
  ViAttr id;
  ViConstString name;
  ViInt32 type;
  Value defaultValue;
  ViInt32 flags;
  AnyCallback read;
  AnyCallback write;
  IviRangeTablePtr rangeTable;
  ViInt32 comparePrecision;
  ErrorField errorField;
};
// All or nothing: a failure leaves the session as it was.
ViStatus addAttribute(Session& s, AttributeSpec spec);

// The table Ivi_GetAttrRangeTable gives: the range-table callback's, else the stored one.
ViStatus attributeRangeTable(Session& s, Attribute& a, ViConstString canonical, IviRangeTablePtr& out);

// Significant digits of a compare precision; 0 stands for the default.
int precisionDigits(ViInt32 precision);
bool validPrecision(ViInt32 precision);

// A boolean inherent attribute's value; false when it is missing.
bool booleanValue(Session& s, ViAttr id);

ViStatus findCapability(Session& s, ViConstString name, int& index);

// The stored value of the error attributes comes from the error record.
Value errorFieldValue(const ErrorRecord& record, ErrorField field);

class ChangeRoom;
// Clears the cached flag of what a write of `a` invalidates, each recorded in
// `room` (which holds invalidationCount(s, a) for it).
void invalidateAfterWrite(Session& s, Attribute& a, ViConstString canonical, ChangeRoom& room);

}  // namespace qxivi
