/*
 * Pairs each status code with the text of its constant and passes both, with the raise site, to
 * atat::raise. Code that detects a failure picks a constant, names its site and may give a
 * callable that fills an elaboration writer with items. The usage strings are the keys of those
 * items, so a message's details are found by key and not by position. Neither raise overload
 * returns, which lets a check end in one without a result to hand back.
 */
#pragma once
// The statuses the import/export code raises, each with its error constant
// text, and the usage keys of their items. Raises go through atat::raise.

#include <cstdint>

#include "atat/translateException/raise.h"

namespace impexp {

// Both members travel together into the raise, so code and text must be changed as a pair. The
// text points to a string literal and needs no owner.
struct ErrorConstant {
  int32_t code;
  const char* text;
};

// The text spells out the sum behind the code: 0x80000000 + 0x3FFA0000 gives 0xBFFA0000, and
// adding 0x0C gives 0xBFFA000C. That exceeds the int32_t maximum, hence the unsigned literal and
// the cast; as a signed number it is -1074135028.
inline constexpr ErrorConstant kErrAttributeNotFound{static_cast<int32_t>(0xBFFA000Cu),
                                                     "(((-2147483647L-1) + 0x3FFA0000L) + 0x0C)"};
inline constexpr ErrorConstant kErrAttributeNotWritable{static_cast<int32_t>(0xBFFA000Du),
                                                        "(((-2147483647L-1) + 0x3FFA0000L) + 0x0D)"};
inline constexpr ErrorConstant kErrInvalidChannel{static_cast<int32_t>(0xBFFA0020u),
                                                  "(((-2147483647L-1) + 0x3FFA0000L) + 0x20)"};
// Raised by checkLiveAttribute when the attribute exists but its channel does not pass validation,
// so it is distinct from the not-found status above.
inline constexpr ErrorConstant kErrInvalidForChannel{static_cast<int32_t>(0xBFFA0046u),
                                                     "(((-2147483647L-1) + 0x3FFA0000L) + 0x46)"};
// From here on the text is mostly a qualified constant name instead of an arithmetic expression;
// the codes still share the 0xBFFA upper half.
inline constexpr ErrorConstant kErrSoftwareFault{static_cast<int32_t>(0xBFFA9178u), "qxmxl::kErrorSoftwareFault"};
inline constexpr ErrorConstant kErrOutOfRange{static_cast<int32_t>(0xBFFA916Eu), "qxmxl::kErrorOutOfRange"};
inline constexpr ErrorConstant kErrNullPtr{static_cast<int32_t>(0xBFFA9053u), "qxmxl::kErrorNULLPtr"};
inline constexpr ErrorConstant kErrNullPtrForCApi{static_cast<int32_t>(0xBFFA90EFu), "qxmxl::kErrorNULLPtrForC_Api"};
inline constexpr ErrorConstant kErrInvalidVersionFormat{static_cast<int32_t>(0xBFFA87B2u),
                                                        "errors::invalidVersionFormat"};
inline constexpr ErrorConstant kErrLibraryOutOfDate{static_cast<int32_t>(0xBFFA87B3u), "errors::libraryOutOfDate"};
inline constexpr ErrorConstant kErrIncompatibleModelNumber{static_cast<int32_t>(0xBFFA87B4u),
                                                           "errors::incompatibleModelNumber"};
inline constexpr ErrorConstant kErrBufferTooSmall{static_cast<int32_t>(0xBFFA87B5u), "errors::bufferTooSmall"};
inline constexpr ErrorConstant kErrCorruptedFormat{static_cast<int32_t>(0xBFFA87B6u), "errors::corruptedFormat"};
inline constexpr ErrorConstant kErrInvalidSchema{static_cast<int32_t>(0xBFFA87B7u), "errors::invalidSchema"};
inline constexpr ErrorConstant kErrReadingFile{static_cast<int32_t>(0xBFFA0003u), "ivierrors::ERR_READING_FILE"};
inline constexpr ErrorConstant kErrWritingFile{static_cast<int32_t>(0xBFFA0004u), "ivierrors::ERR_WRITING_FILE"};
inline constexpr ErrorConstant kErrInvalidValue{static_cast<int32_t>(0xBFFA0010u), "ivierrors::ERR_INVALID_VALUE"};
// The bare base value with offset 0, raised when a schema text does not parse.
inline constexpr ErrorConstant kErrInternalSoftware{static_cast<int32_t>(0xBFFA0000u),
                                                    "Errors::internalSoftwareError"};
// The one code here outside the 0xBFFA block, given directly as a signed decimal.
inline constexpr ErrorConstant kErrMemoryFull{-52000, "qxapalerr_memoryFull"};

// The string, not the C++ name, is what reaches addUsageItem, and the two differ, so renaming the
// constant is harmless while editing the text changes the item's key.
inline constexpr char kUsageAttributeId[] = "kUsageTypeAttributeId";
inline constexpr char kUsageAttributeName[] = "kUsageTypeAttributeName";
inline constexpr char kUsageChannelName[] = "kUsageTypeChannelName";
inline constexpr char kUsageParameterName[] = "kUsageTypeParameterName";
inline constexpr char kUsageFilePath[] = "kUsageTypeFilePath";
// The system's text of the errno of a failed file operation.
inline constexpr char kUsageSystemError[] = "kUsageTypeSystemError";
inline constexpr char kUsageInvalidValue[] = "kUsageTypeInvalidValue";
inline constexpr char kUsageMinValue[] = "kUsageTypeMinValue";
// The keys from here to kUsageSessionProduct carry the prefix impexp_ in their text; keep it when
// adding one to this group.
inline constexpr char kUsageSchemaRuleViolation[] = "impexp_kUsageTypeSchemaRuleViolation";
inline constexpr char kUsageSchemaViolationType[] = "impexp_kUsageTypeSchemaViolationType";
inline constexpr char kUsageSchemaErrorPath[] = "impexp_kUsageTypeSchemaErrorPath";
inline constexpr char kUsageOldestCompatibleVersion[] =
    "impexp_kUsageTypeAttributeConfigurationOldestCompatibleVersion";
inline constexpr char kUsageExpectedVersion[] = "impexp_kUsageTypeAttributeConfigurationExpectedVersion";
inline constexpr char kUsageConfigurationVersion[] = "impexp_kUsageTypeAttributeConfigurationVersion";
inline constexpr char kUsageDocumentProduct[] = "impexp_kUsageTypeDocumentProduct";
inline constexpr char kUsageSessionProduct[] = "impexp_kUsageTypeSessionProduct";
// The translator's term of a document made on another board kind of the
// session's model.
inline constexpr char kOtherBoardKind[] = "kImpexpOtherBoardKind";

inline constexpr char kInvalidJsonComment[] = "Invalid JSON File!!!";

[[noreturn]] inline void raise(const ErrorConstant& error, const atat::tRaiseSite& site) {
  atat::raise(error.code, error.text, site);
}

template <class AddItems>
[[noreturn]] void raise(const ErrorConstant& error, const atat::tRaiseSite& site, AddItems&& addItems) {
  // The cast does the work of std::forward: a temporary lambda is passed on as an rvalue and a
  // named one as an lvalue.
  atat::raise(error.code, error.text, site, static_cast<AddItems&&>(addItems));
}

// The usage item of an attribute id: its 32-bit pattern as uint32_t.
inline void addAttributeIdItem(tElaborationWriter& items, int32_t id) {
  // AttributeJSONRenderer writes ids with the same cast, so the number in a message matches the
  // "id" in a document.
  addUsageItem(items, kUsageAttributeId, static_cast<uint32_t>(id));
}

}  // namespace impexp
