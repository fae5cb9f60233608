/*
 * Connects typed attribute facades to their two sources, the live IVI session and a document's
 * container. A factory asks the source for the attribute's type, visitType turns that code into a
 * C++ type, and the facade built for it checks the key in its constructor. After that, a live
 * value is read through readLiveValue and the reader to the wrapper, and set through
 * writeLiveValue straight to the wrapper. Document facades go to their container instead. Wrapper,
 * reader and container are borrowed pointers and must outlive the facades.
 */
#include "impexp/importexport/facades.h"

#include <boost/make_shared.hpp>
#include <cstring>
#include <memory>
#include <optional>

#include "impexp/importexport/errors.h"
#include "mwivi/session/IviSessionLock.h"

namespace impexp {

namespace {
constexpr char kFacadeUnit[] = "impexp/importexport/AttributeFacade";
constexpr char kDocumentFacadeUnit[] = "impexp/importexport/JSONAttributeFacade";
constexpr char kDocumentFactoryUnit[] = "impexp/importexport/JSONAttributeFacadeFactory";
constexpr ViInt32 kOptionFlags = 1;
// Calls passing this value do not test for a failure status, so they depend on the wrapper to
// raise; inquire passes 1 instead and tests what it gets back.
constexpr int32_t kRaise = 0;
constexpr ViInt32 kNameBufferSize = 256;
constexpr ViStatus kLocalTextSize = 256;

// Lets one macro set every value type: most pass through unchanged, while the std::string overload
// below wins for texts and hands over a C string valid as long as the value.
template <class T>
const T& engineValue(const T& value) {
  return value;
}
const char* engineValue(const std::string& value) { return value.c_str(); }
}  // namespace

// One direct wrapper call per fixed-size type. Texts have no row because their size must be asked
// for first, which getViString does.
#define QXIMPEXP_DEFINE_READER(c, T, name)                                                                         \
  void GetCoercedAttributeHelper::get##name(mwivi::IviWrapperInterface* wrapper, const char* channel, int32_t id, \
                                           T* out) {                                                             \
    wrapper->Ivi_GetAttribute##name(channel, id, kOptionFlags, out, kRaise);                                     \
  }
QXIMPEXP_DEFINE_READER(1, int, ViInt32)
QXIMPEXP_DEFINE_READER(2, long, ViInt64)
QXIMPEXP_DEFINE_READER(4, double, ViReal64)
QXIMPEXP_DEFINE_READER(10, void*, ViAddr)
QXIMPEXP_DEFINE_READER(11, unsigned int, ViSession)
QXIMPEXP_DEFINE_READER(13, unsigned short, ViBoolean)
#undef QXIMPEXP_DEFINE_READER

void GetCoercedAttributeHelper::getViString(mwivi::IviWrapperInterface* wrapper, const char* channel, int32_t id,
                                            std::string* out) {
  // The lock keeps the value from changing between sizing and reading.
  std::optional<mwivi::IviSessionLock> lock;
  // The lock lives in an optional outside the condition, so once taken it is held until the
  // function returns and spans both wrapper calls.
  if (_lock == TextReadLock::kTake) lock.emplace(wrapper);
  // A null buffer of size 0 asks only for the size the text needs.
  ViStatus size = wrapper->Ivi_GetAttributeViString(channel, id, kOptionFlags, 0, nullptr, kRaise);
  // A negative result is handled like an empty text, which also keeps it from being used as an
  // allocation size.
  if (size < 1) {
    out->clear();
    return;
  }
  // A short text on the stack, a longer one in a block of its size.
  char local[kLocalTextSize];
  std::unique_ptr<char[]> block;
  char* buffer = local;
  // A size of 256 still fits the stack buffer, 257 allocates. The unique_ptr frees the block even
  // if the second read throws.
  if (size > kLocalTextSize) {
    block.reset(new char[static_cast<size_t>(size)]);
    buffer = block.get();
  }
  // Neither buffer is initialized, so this makes the result an empty text should the read write
  // nothing.
  buffer[0] = '\0';
  wrapper->Ivi_GetAttributeViString(channel, id, kOptionFlags, size, buffer, kRaise);
  // The search for the terminator stops at the buffer's end, so an unterminated text is not read
  // past it.
  out->assign(buffer, strnlen(buffer, static_cast<size_t>(size)));
}

// The type is pasted in as text, so a plain const before void* would qualify the pointee.
// type_identity_t makes it apply to the pointer itself, matching the const T& that setValue
// passes.
#define QXIMPEXP_DEFINE_LIVE(c, T, name)                                                                          \
  void readLiveValue(GetAttributeHelperInterface* reader, mwivi::IviWrapperInterface* wrapper, const char* channel, \
                     int32_t id, T* out) {                                                                        \
    reader->get##name(wrapper, channel, id, out);                                                                 \
  }                                                                                                               \
  void writeLiveValue(mwivi::IviWrapperInterface* wrapper, const char* channel, int32_t id, const std::type_identity_t<T>& value) { \
    wrapper->Ivi_SetAttribute##name(channel, id, kOptionFlags, engineValue(value), kRaise);                       \
  }
QXIMPEXP_TYPES(QXIMPEXP_DEFINE_LIVE)
#undef QXIMPEXP_DEFINE_LIVE

void checkLiveAttribute(mwivi::IviWrapperInterface* wrapper, const AttributeKey& key) {
  // Availability comes first, so a missing attribute is reported as not found and not as a channel
  // problem.
  if (wrapper->Ivi_AttributeIsAvailable(key.id) == VI_FALSE) {
    raise(kErrAttributeNotFound, {kFacadeUnit, 78},
          [&](tElaborationWriter& items) { addAttributeIdItem(items, key.id); });
  }
  // Warnings refuse the attribute too.
  if (wrapper->Ivi_ValidateAttrForRepCapName(key.channel.c_str(), key.id, 1) != VI_SUCCESS) {
    raise(kErrInvalidForChannel, {kFacadeUnit, 83}, [&](tElaborationWriter& items) {
      addAttributeIdItem(items, key.id);
      addUsageItem(items, kUsageChannelName, key.channel.c_str());
    });
  }
}

std::string liveAttributeName(mwivi::IviWrapperInterface* wrapper, int32_t id) {
  // The initializer zeroes the whole array, so a call that writes nothing yields an empty name. At
  // most 255 characters are taken.
  char name[kNameBufferSize] = "";
  wrapper->Ivi_GetAttributeName(id, kNameBufferSize, name, kRaise);
  return std::string(name, strnlen(name, kNameBufferSize - 1));
}

int32_t liveAttributeType(mwivi::IviWrapperInterface* wrapper, int32_t id) {
  ViInt32 type = 0;
  wrapper->Ivi_GetAttributeType(id, &type, kRaise);
  return type;
}

bool liveAttributeWasSetByUser(mwivi::IviWrapperInterface* wrapper, int32_t id, const std::string& channel) {
  // Only exactly 1 counts as set; any other result, a negative status included, means no.
  return wrapper->Ivi_AttributeWasSetByUser(channel.c_str(), id) == 1;
}

bool liveAttributeCarriedByDocuments(mwivi::IviWrapperInterface* wrapper, int32_t id, const std::string& channel,
                                     const qxdmmPAL_aux_SetByUserFunction* setByUser) {
  // Two cases fall back to the engine's mark: no holder was given, or the holder is still empty.
  // The holder is read on each call, so a function installed later takes effect.
  if (setByUser == nullptr || *setByUser == nullptr) return liveAttributeWasSetByUser(wrapper, id, channel);
  return (*setByUser)(wrapper->getSession(), channel.c_str(), id) == VI_TRUE;
}

void checkDocumentAttribute(const JSONAttributeContainerInterface* container, const AttributeKey& key) {
  if (!container->contains(key)) {
    raise(kErrAttributeNotFound, {kDocumentFacadeUnit, 108},
          [&](tElaborationWriter& items) { addAttributeIdItem(items, key.id); });
  }
}

boost::shared_ptr<IviAttributeBaseInterface> AttributeFacadeFactory::create(const AttributeKey& key) {
  boost::shared_ptr<IviAttributeBaseInterface> attribute;
  visitType(liveAttributeType(_wrapper, key.id), [&](auto* typed) {
    using T = std::remove_pointer_t<decltype(typed)>;
    // The facade keeps the address of _documentMarks, not its value. setDocumentMarks therefore
    // reaches facades already made, and the factory must outlive them.
    attribute = boost::make_shared<AttributeFacade<T>>(_wrapper, _reader, key, &_documentMarks);
  });
  // Still empty if visitType found no matching type; callers must test for that.
  return attribute;
}

UnlistedAttribute AttributeFacadeFactory::inquire(int32_t id) noexcept {
  constexpr int32_t kNoThrow = 1;
  UnlistedAttribute found;
  // Facts are stored as they are learnt, so an early return or an exception keeps the earlier
  // ones. The name is read before availability, so an unavailable attribute can still be named.
  try {
    ViInt32 type = 0;
    if (_wrapper->Ivi_GetAttributeType(id, &type, kNoThrow) < 0) return found;
    // A failed name read only blanks the name; the inquiry goes on to the kind.
    if (_wrapper->Ivi_GetAttributeName(id, sizeof found.name, found.name, kNoThrow) < 0) found.name[0] = '\0';
    found.name[sizeof found.name - 1] = '\0';
    if (_wrapper->Ivi_AttributeIsAvailable(id) == VI_FALSE) return found;
    ViInt32 flags = 0;
    if (_wrapper->Ivi_GetAttributeFlags(id, &flags, kNoThrow) < 0) return found;
    // What a user's set of the attribute would meet.
    found.kind = (flags & (IVI_VAL_NOT_WRITABLE | IVI_VAL_NOT_USER_WRITABLE)) != 0
                     ? UnlistedAttribute::Kind::kReadOnly
                     : UnlistedAttribute::Kind::kNotInConfigurations;
  } catch (...) {
    // What was learnt stands; the refusal is made all the same.
  }
  return found;
}

boost::shared_ptr<IviAttributeBaseInterface> JSONAttributeFacadeFactory::create(const AttributeKey& key) {
  boost::shared_ptr<IviAttributeBaseInterface> attribute;
  bool known = visitType(_container->getType(key), [&](auto* typed) {
    using T = std::remove_pointer_t<decltype(typed)>;
    attribute = boost::make_shared<JSONAttributeFacade<T>>(_container, key);
  });
  // Unlike the live factory, an unknown type raises here instead of giving an empty pointer.
  if (!known) {
    raise(kErrSoftwareFault, {kDocumentFactoryUnit, 129}, [](tElaborationWriter& items) {
      addCommentItem(items, "Unknown type when creating attribute facade!");
    });
  }
  return attribute;
}

}  // namespace impexp
