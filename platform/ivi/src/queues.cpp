// The coercion, interchange-warning and instrument error queues.
#include "attributes.h"
#include "frame.h"
#include "text.h"

using namespace qxivi;

namespace {

// Bound for the functions that take text buffers without a size. Callers of
// Ivi_GetNextCoercionInfo and Ivi_DequeueInstrSpecificError must supply at least 256 bytes for
// each text.
constexpr size_t kFixedBuffer = 256;

// At namespace scope, so that it is made while the library loads and no
// thread makes it at a first use.
const std::string kNoText;

// Size protocol over the oldest text of a queue; the record goes only when
// it went out whole.
template <class Queue, class TextOf>
ViStatus nextText(Queue& queue, ViInt32 bufSize, ViChar* buffer, TextOf textOf) {
  // A size of 0 may come with a null buffer, so a caller can ask for the size before it allocates.
  if (bufSize != 0 && buffer == nullptr) return IVI_ERROR_NULL_POINTER;
  // This is a reference into the front record, not a copy, so the record must stay in the queue
  // until writeSized has finished. An empty queue reads as the empty text.
  const std::string& text = queue.empty() ? kNoText : textOf(queue.front());
  bool whole = false;
  ViStatus status = writeSized(text, bufSize, buffer, &whole);
  // The empty text can go out whole too, and pop_front on an empty queue is undefined, hence the
  // second test. A text that did not fit stays at the front for another call with a larger buffer.
  if (whole && !queue.empty()) queue.pop_front();
  return status;
}

}  // namespace

ViStatus Ivi_GetNextCoercionString(ViSession vi, ViInt32 bufSize, ViChar* coercionRecord) {
  return withSession(vi, [&](Session& s) {
    // The lambda spells out its reference return type; a deduced one would return the string by
    // value and copy it on every call.
    return nextText(s.coercions, bufSize, coercionRecord,
                    [](const CoercionRecord& r) -> const std::string& { return r.text; });
  });
}

ViStatus Ivi_GetNextCoercionInfo(ViSession vi, ViAttr* attributeId, ViChar* channelName, ViChar* desiredValue,
                                 ViChar* coercedValue) {
  return withSession(vi, [&](Session& s) {
    // All four pointers are checked before anything is written or removed, so a null one costs no
    // record.
    if (attributeId == nullptr || channelName == nullptr || desiredValue == nullptr || coercedValue == nullptr) {
      return IVI_ERROR_NULL_POINTER;
    }
    *attributeId = 0;
    channelName[0] = desiredValue[0] = coercedValue[0] = '\0';
    // An empty queue is a success, recognisable by the attribute id 0 and three empty strings.
    if (s.coercions.empty()) return VI_SUCCESS;
    const CoercionRecord& record = s.coercions.front();
    *attributeId = record.id;
    copyBounded(record.channel, channelName, kFixedBuffer);
    copyBounded(record.desired, desiredValue, kFixedBuffer);
    copyBounded(record.coerced, coercedValue, kFixedBuffer);
    // Removed last, because record refers into the queue. Unlike nextText, this drops the record
    // whether or not its texts fitted the buffers.
    s.coercions.pop_front();
    return VI_SUCCESS;
  });
}

ViStatus Ivi_GetNextInterchangeCheckString(ViSession vi, ViInt32 bufSize, ViChar* interchangeWarning) {
  return withSession(vi, [&](Session& s) {
    return nextText(s.interchangeWarnings, bufSize, interchangeWarning,
                    [](const std::string& text) -> const std::string& { return text; });
  });
}

ViStatus Ivi_ClearInterchangeWarnings(ViSession vi) {
  return withSession(vi, [&](Session& s) {
    s.interchangeWarnings.clear();
    return VI_SUCCESS;
  });
}

ViStatus Ivi_LogInterchangeWarning(ViSession vi, ViConstString warning) {
  return withSession(vi, [&](Session& s) {
    if (warning == nullptr) return IVI_ERROR_NULL_POINTER;
    // The queue keeps its own string, so the caller's buffer may be reused after the call.
    s.interchangeWarnings.emplace_back(warning);
    return VI_SUCCESS;
  });
}

ViStatus Ivi_LogInterchangeWarning2(ViSession vi, ViConstString channelName, ViConstString warning) {
  return withSession(vi, [&](Session& s) {
    if (warning == nullptr) return IVI_ERROR_NULL_POINTER;
    // Channel "ch1" with warning "too high" is queued as "ch1: too high". A null or empty channel
    // leaves the warning without a prefix.
    std::string text = channelName == nullptr || channelName[0] == '\0' ? std::string(warning)
                                                                        : std::string(channelName) + ": " + warning;
    s.interchangeWarnings.push_back(std::move(text));
    return VI_SUCCESS;
  });
}

ViStatus Ivi_QueueInstrSpecificError(ViSession vi, ViInt32 errorCode, ViConstString errorMessage) {
  return withSession(vi, [&](Session& s) {
    // A null message is stored as an empty one, because building a std::string from a null pointer
    // is undefined.
    s.instrumentErrors.push_back(InstrumentError{errorCode, errorMessage == nullptr ? "" : errorMessage});
    return VI_SUCCESS;
  });
}

ViStatus Ivi_DequeueInstrSpecificError(ViSession vi, ViInt32* errorCode, ViChar* errorMessage) {
  return withSession(vi, [&](Session& s) {
    // Both outputs are optional and are preset, so an empty queue reports code 0 with success.
    // Passing null for both still removes the oldest error.
    if (errorCode != nullptr) *errorCode = 0;
    if (errorMessage != nullptr) errorMessage[0] = '\0';
    if (s.instrumentErrors.empty()) return VI_SUCCESS;
    const InstrumentError& error = s.instrumentErrors.front();
    if (errorCode != nullptr) *errorCode = error.code;
    if (errorMessage != nullptr) copyBounded(error.message, errorMessage, kFixedBuffer);
    s.instrumentErrors.pop_front();
    return VI_SUCCESS;
  });
}

ViStatus Ivi_ClearInstrSpecificErrorQueue(ViSession vi) {
  return withSession(vi, [&](Session& s) {
    s.instrumentErrors.clear();
    return VI_SUCCESS;
  });
}

ViStatus Ivi_InstrSpecificErrorQueueSize(ViSession vi, ViInt32* queueSize) {
  return withSession(vi, [&](Session& s) {
    if (queueSize == nullptr) return IVI_ERROR_NULL_POINTER;
    *queueSize = static_cast<ViInt32>(s.instrumentErrors.size());
    return VI_SUCCESS;
  });
}
