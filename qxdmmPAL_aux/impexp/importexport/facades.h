#pragma once
// The two kinds of attribute behind IviAttributeInterface<T>: the live
// attribute of the IVI session (AttributeFacade) and the attribute of a
// document's container (JSONAttributeFacade), the factories that pick T from
// the attribute's type, and the session's typed attribute reader.

#include <boost/noncopyable.hpp>
#include <boost/optional.hpp>
#include <string>

#include "impexp/importexport/attributeModel.h"
#include "mwivi/iviwrapper/IviWrapperInterface.h"
#include "qxdmmPAL_aux.h"

namespace impexp {

class GetAttributeHelperInterface {
 public:
  virtual ~GetAttributeHelperInterface() = default;
  virtual void getViInt32(mwivi::IviWrapperInterface* wrapper, const char* channel, int32_t id, int* out) = 0;
  virtual void getViInt64(mwivi::IviWrapperInterface* wrapper, const char* channel, int32_t id, long* out) = 0;
  virtual void getViReal64(mwivi::IviWrapperInterface* wrapper, const char* channel, int32_t id, double* out) = 0;
  virtual void getViString(mwivi::IviWrapperInterface* wrapper, const char* channel, int32_t id,
                           std::string* out) = 0;
  virtual void getViAddr(mwivi::IviWrapperInterface* wrapper, const char* channel, int32_t id, void** out) = 0;
  virtual void getViSession(mwivi::IviWrapperInterface* wrapper, const char* channel, int32_t id,
                            unsigned int* out) = 0;
  virtual void getViBoolean(mwivi::IviWrapperInterface* wrapper, const char* channel, int32_t id,
                            unsigned short* out) = 0;
};

// Whether a text read takes the IVI session lock for its sizing and reading,
// or runs where its caller holds that lock already.
enum class TextReadLock { kTake, kHeldByCaller };

// Reads with the option flags 1; a text under the session lock, sized first.
class GetCoercedAttributeHelper : public GetAttributeHelperInterface {
 public:
  explicit GetCoercedAttributeHelper(TextReadLock lock = TextReadLock::kTake) : _lock(lock) {}
  void getViInt32(mwivi::IviWrapperInterface* wrapper, const char* channel, int32_t id, int* out) override;
  void getViInt64(mwivi::IviWrapperInterface* wrapper, const char* channel, int32_t id, long* out) override;
  void getViReal64(mwivi::IviWrapperInterface* wrapper, const char* channel, int32_t id, double* out) override;
  void getViString(mwivi::IviWrapperInterface* wrapper, const char* channel, int32_t id,
                   std::string* out) override;
  void getViAddr(mwivi::IviWrapperInterface* wrapper, const char* channel, int32_t id, void** out) override;
  void getViSession(mwivi::IviWrapperInterface* wrapper, const char* channel, int32_t id,
                    unsigned int* out) override;
  void getViBoolean(mwivi::IviWrapperInterface* wrapper, const char* channel, int32_t id,
                    unsigned short* out) override;

 private:
  TextReadLock _lock;
};

// The value of a live attribute through the reader, and its setting with the
// option flags 1; one overload per value type.
#define QXIMPEXP_DECLARE_LIVE(c, T, name)                                                                         \
  void readLiveValue(GetAttributeHelperInterface* reader, mwivi::IviWrapperInterface* wrapper, const char* channel, \
                     int32_t id, T* out);                                                                         \
  void writeLiveValue(mwivi::IviWrapperInterface* wrapper, const char* channel, int32_t id, const std::type_identity_t<T>& value);
QXIMPEXP_TYPES(QXIMPEXP_DECLARE_LIVE)
#undef QXIMPEXP_DECLARE_LIVE

// Checks at construction that the attribute is available and valid for its
// channel.
void checkLiveAttribute(mwivi::IviWrapperInterface* wrapper, const AttributeKey& key);
std::string liveAttributeName(mwivi::IviWrapperInterface* wrapper, int32_t id);
int32_t liveAttributeType(mwivi::IviWrapperInterface* wrapper, int32_t id);
bool liveAttributeWasSetByUser(mwivi::IviWrapperInterface* wrapper, int32_t id, const std::string& channel);
// The session's own answer where `setByUser` holds one, else the engine's mark.
bool liveAttributeCarriedByDocuments(mwivi::IviWrapperInterface* wrapper, int32_t id, const std::string& channel,
                                     const qxdmmPAL_aux_SetByUserFunction* setByUser);

template <class T>
class AttributeFacade : public IviAttributeInterface<T> {
 public:
  // `documentMarks` (may be null) holds the session's own answer to whether
  // a document carries an attribute, which may be given later.
  AttributeFacade(mwivi::IviWrapperInterface* wrapper, GetAttributeHelperInterface* reader, const AttributeKey& key,
                  const qxdmmPAL_aux_SetByUserFunction* documentMarks = nullptr)
      : _wrapper(wrapper), _reader(reader), _id(key.id), _channel(key.channel), _documentMarks(documentMarks) {
    checkLiveAttribute(_wrapper, key);
  }

  AttributeKey getKey() const override { return AttributeKey{_id, _channel}; }
  // An attribute's name and type never change once it exists: the name is
  // read once, and the type is the one this facade was made for.
  std::string getName() const override {
    if (!_name) _name = liveAttributeName(_wrapper, _id);
    return *_name;
  }
  int32_t getType() const override { return TypeCode<T>::value; }
  bool wasSetByUser() const override { return liveAttributeWasSetByUser(_wrapper, _id, _channel); }
  bool carriedByDocuments() const override {
    return liveAttributeCarriedByDocuments(_wrapper, _id, _channel, _documentMarks);
  }
  T getValue() const override {
    T value{};
    readLiveValue(_reader, _wrapper, _channel.c_str(), _id, &value);
    return value;
  }
  void setValue(const T& value) override { writeLiveValue(_wrapper, _channel.c_str(), _id, value); }

 private:
  mwivi::IviWrapperInterface* _wrapper;
  GetAttributeHelperInterface* _reader;
  int32_t _id;
  std::string _channel;
  const qxdmmPAL_aux_SetByUserFunction* _documentMarks;
  mutable boost::optional<std::string> _name;
};

// Raises 0xBFFA000C unless the container holds the key.
void checkDocumentAttribute(const JSONAttributeContainerInterface* container, const AttributeKey& key);

template <class T>
class JSONAttributeFacade : public IviAttributeInterface<T> {
 public:
  JSONAttributeFacade(JSONAttributeContainerInterface* container, const AttributeKey& key)
      : _container(container), _id(key.id), _channel(key.channel) {
    checkDocumentAttribute(_container, key);
  }

  AttributeKey getKey() const override { return AttributeKey{_id, _channel}; }
  std::string getName() const override { return _container->getName(getKey()); }
  int32_t getType() const override { return _container->getType(getKey()); }
  bool wasSetByUser() const override { return true; }
  T getValue() const override {
    T value{};
    _container->getValue(getKey(), value);
    return value;
  }
  void setValue(const T& value) override { _container->setValue(getKey(), value); }

 private:
  JSONAttributeContainerInterface* _container;
  int32_t _id;
  std::string _channel;
};

// Live attributes; an empty pointer for a type outside the seven. It also
// tells, from the engine, what an attribute outside the driver's list is.
class AttributeFacadeFactory : public AttributeFacadeFactoryInterface,
                               public UnlistedAttributeInquiryInterface,
                               private boost::noncopyable {
 public:
  AttributeFacadeFactory(mwivi::IviWrapperInterface* wrapper, GetAttributeHelperInterface* reader)
      : _wrapper(wrapper), _reader(reader) {}
  boost::shared_ptr<IviAttributeBaseInterface> create(const AttributeKey& key) override;
  UnlistedAttribute inquire(int32_t id) noexcept override;
  // The session's own answer to whether a document carries an attribute,
  // for every attribute this factory made or makes; null: the engine's mark.
  void setDocumentMarks(qxdmmPAL_aux_SetByUserFunction setByUser) noexcept { _documentMarks = setByUser; }

 private:
  mwivi::IviWrapperInterface* _wrapper;
  GetAttributeHelperInterface* _reader;
  qxdmmPAL_aux_SetByUserFunction _documentMarks = nullptr;
};

// Document attributes; 0xBFFA9178 for a type outside the seven.
class JSONAttributeFacadeFactory : public AttributeFacadeFactoryInterface, private boost::noncopyable {
 public:
  explicit JSONAttributeFacadeFactory(JSONAttributeContainerInterface* container) : _container(container) {}
  boost::shared_ptr<IviAttributeBaseInterface> create(const AttributeKey& key) override;

 private:
  JSONAttributeContainerInterface* _container;
};

}  // namespace impexp
