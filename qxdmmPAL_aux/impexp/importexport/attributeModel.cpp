#include "impexp/importexport/attributeModel.h"

#include <boost/functional/hash.hpp>
#include <typeinfo>

#include "impexp/importexport/errors.h"

namespace impexp {

namespace {
constexpr char kContainerUnit[] = "impexp/importexport/JSONAttributeContainer";
constexpr char kIteratorUnit[] = "impexp/importexport/JSONAttributeIterator";
constexpr char kInformationUnit[] = "impexp/importexport/ExportableAttributeInformation";
}  // namespace

std::size_t hash_value(const AttributeKey& key) {
  std::size_t seed = 0;
  boost::hash_combine(seed, key.id);
  boost::hash_combine(seed, key.channel);
  return seed;
}

// ---------------------------------------------------------------- container

const IviAttributeBaseInterface* JSONAttributeContainer::findEntry(const AttributeKey& key) const {
  if (_indexed > _attributes->size()) {
    _firstEntry.clear();
    _indexed = 0;
  }
  for (; _indexed < _attributes->size(); ++_indexed) {
    _firstEntry.emplace((*_attributes)[_indexed].getKey(), _indexed);  // a later duplicate keeps the first
  }
  auto found = _firstEntry.find(key);
  return found == _firstEntry.end() ? nullptr : &(*_attributes)[found->second];
}

IviAttributeBaseInterface& JSONAttributeContainer::requireEntry(const AttributeKey& key) const {
  const IviAttributeBaseInterface* entry = findEntry(key);
  if (entry == nullptr) {
    raise(kErrAttributeNotFound, {kContainerUnit, __LINE__},
          [&](tElaborationWriter& items) { addAttributeIdItem(items, key.id); });
  }
  return const_cast<IviAttributeBaseInterface&>(*entry);
}

template <class T>
JSONAttribute<T>& JSONAttributeContainer::typedEntry(const AttributeKey& key) const {
  // A reference cast: an entry of another type throws std::bad_cast.
  return dynamic_cast<JSONAttribute<T>&>(requireEntry(key));
}

int32_t JSONAttributeContainer::getType(const AttributeKey& key) const { return requireEntry(key).getType(); }

std::string JSONAttributeContainer::getName(const AttributeKey& key) const { return requireEntry(key).getName(); }

bool JSONAttributeContainer::contains(const AttributeKey& key) const { return findEntry(key) != nullptr; }

std::size_t JSONAttributeContainer::size() const { return _attributes->size(); }

AttributeKey JSONAttributeContainer::getKeyAt(std::size_t index) const {
  if (index >= _attributes->size()) {
    raise(kErrOutOfRange, {kContainerUnit, __LINE__},
          [](tElaborationWriter& items) { addCommentItem(items, "Index out of range for attributeVector."); });
  }
  return (*_attributes)[index].getKey();
}

void JSONAttributeContainer::addAttribute(const AttributeKey& key, int32_t type, const std::string& name) {
  visitType(type, [&](auto* typed) {
    using T = std::remove_pointer_t<decltype(typed)>;
    _attributes->push_back(new JSONAttribute<T>(key, type, name));
  });
}

#define QXIMPEXP_DEFINE_GET(c, T, name)                                                    \
  void JSONAttributeContainer::getValue(const AttributeKey& key, T& value) const {         \
    JSONAttribute<T>& entry = typedEntry<T>(key);                                          \
    if (!entry.value) {                                                                    \
      raise(kErrSoftwareFault, {kContainerUnit, __LINE__},                                 \
            [](tElaborationWriter& items) { addCommentItem(items, "Attribute has no value."); }); \
    }                                                                                      \
    value = *entry.value;                                                                  \
  }
QXIMPEXP_TYPES(QXIMPEXP_DEFINE_GET)
#undef QXIMPEXP_DEFINE_GET

#define QXIMPEXP_DEFINE_SET(c, T, name)                                               \
  void JSONAttributeContainer::setValue(const AttributeKey& key, const std::type_identity_t<T>& value) {    \
    typedEntry<T>(key).value = value;                                                 \
  }
QXIMPEXP_TYPES(QXIMPEXP_DEFINE_SET)
#undef QXIMPEXP_DEFINE_SET

bool JSONAttributeContainer::hasValue(const AttributeKey& key) const {
  const IviAttributeBaseInterface& entry = requireEntry(key);
  bool present = false;
  visitType(entry.getType(), [&](auto* typed) {
    using T = std::remove_pointer_t<decltype(typed)>;
    const auto* attribute = dynamic_cast<const JSONAttribute<T>*>(&entry);
    present = attribute != nullptr && attribute->value.has_value();
  });
  return present;
}

// ---------------------------------------------------------------- iterators

JSONAttributeIterator::JSONAttributeIterator(const JSONAttributeContainerInterface* container,
                                             AttributeFacadeFactoryInterface* factory, std::size_t index)
    : _container(container), _factory(factory), _index(index) {
  if (_index >= _container->size()) {
    _index = kEnd;
  } else {
    _key = _container->getKeyAt(_index);
  }
}

boost::shared_ptr<IviAttributeBaseInterface> JSONAttributeIterator::operator*() const {
  if (_index == kEnd) raise(kErrOutOfRange, {kIteratorUnit, __LINE__});
  return _factory->create(_key);
}

JSONAttributeIterator& JSONAttributeIterator::operator++() {
  if (_index == kEnd) raise(kErrOutOfRange, {kIteratorUnit, __LINE__});
  ++_index;
  if (_index >= _container->size()) {
    _index = kEnd;
    _key = AttributeKey{};
  } else {
    _key = _container->getKeyAt(_index);
  }
  return *this;
}

bool JSONAttributeIterator::operator==(const JSONAttributeIterator& other) const {
  return _container == other._container && _factory == other._factory && _index == other._index &&
         _key == other._key;
}

AttributeFacadeIterator::AttributeFacadeIterator(const std::vector<AttributeKey>* keys,
                                                 AttributeFacadeFactoryInterface* factory, std::size_t position)
    : _keys(keys), _factory(factory), _position(position) {
  createAtPosition();
}

void AttributeFacadeIterator::createAtPosition() {
  _attribute.reset();
  if (_position < _keys->size()) _attribute = _factory->create((*_keys)[_position]);
}

AttributeFacadeIterator& AttributeFacadeIterator::operator++() {
  ++_position;
  createAtPosition();
  return *this;
}

bool AttributeFacadeIterator::operator==(const AttributeFacadeIterator& other) const {
  return _keys == other._keys && _factory == other._factory && _position == other._position &&
         _attribute == other._attribute;
}

// ---------------------------------------------------------------- information

void copyAttributeValue(int32_t type, IviAttributeBaseInterface& source, IviAttributeBaseInterface& destination) {
  visitType(type, [&](auto* typed) {
    using T = std::remove_pointer_t<decltype(typed)>;
    auto& from = dynamic_cast<IviAttributeInterface<T>&>(source);
    auto& to = dynamic_cast<IviAttributeInterface<T>&>(destination);
    to.setValue(from.getValue());
  });
}

ExportableAttributeInformation::ExportableAttributeInformation(AttributeFacadeIterator first,
                                                               AttributeFacadeIterator last) {
  for (; first != last; ++first) {
    boost::shared_ptr<IviAttributeBaseInterface> attribute = *first;
    // The live factory gives no object for a type outside the seven.
    if (!attribute) {
      raise(kErrSoftwareFault, {kInformationUnit, __LINE__}, [](tElaborationWriter& items) {
        addCommentItem(items, "Unknown type when creating attribute facade!");
      });
    }
    _attributes.get<1>().push_back(attribute);  // a key already held keeps its first place
  }
}

IviAttributeBaseInterface& ExportableAttributeInformation::findAttribute(const AttributeKey& key) const {
  const auto& byKey = _attributes.get<0>();
  auto found = byKey.find(key);
  if (found != byKey.end()) return **found;
  for (const auto& attribute : _attributes.get<1>()) {
    if (attribute->getKey().id == key.id) {
      raise(kErrInvalidChannel, {kInformationUnit, __LINE__}, [&](tElaborationWriter& items) {
        addAttributeIdItem(items, key.id);
        addUsageItem(items, kUsageChannelName, key.channel.c_str());
      });
    }
  }
  raise(kErrAttributeNotFound, {kInformationUnit, __LINE__},
        [&](tElaborationWriter& items) { addAttributeIdItem(items, key.id); });
}

int32_t ExportableAttributeInformation::getAttributeType(const AttributeKey& key) {
  return findAttribute(key).getType();
}

int32_t ExportableAttributeInformation::getDefaultValue(const AttributeKey& key, int32_t* out) {
  IviAttributeBaseInterface& attribute = findAttribute(key);
  auto* typed = dynamic_cast<IviAttributeInterface<int>*>(&attribute);
  if (typed == nullptr) {
    raise(kErrSoftwareFault, {kInformationUnit, __LINE__}, [](tElaborationWriter& items) {
      addCommentItem(items, "Unknown type when creating attribute facade!");
    });
  }
  int32_t value = typed->getValue();
  if (out != nullptr) *out = value;
  return value;
}

void ExportableAttributeInformation::copyExportableAttributes(AttributeFacadeFactoryInterface* factory,
                                                              JSONAttributeContainerInterface* container) {
  for (const auto& attribute : _attributes.get<1>()) {
    if (!attribute->wasSetByUser()) continue;
    AttributeKey key = attribute->getKey();
    int32_t type = attribute->getType();
    // A pointer means nothing outside this process.
    if (type == kTypeViAddr) continue;
    std::string name = attribute->getName();
    container->addAttribute(key, type, name);
    boost::shared_ptr<IviAttributeBaseInterface> entry = factory->create(key);
    copyAttributeValue(type, *attribute, *entry);
  }
}

void ExportableAttributeInformation::copyImportableAttributes(AttributeFacadeFactoryInterface* factory,
                                                              JSONAttributeContainerInterface* container) {
  JSONAttributeIterator end(container, factory, JSONAttributeIterator::kEnd);
  for (JSONAttributeIterator it(container, factory, 0); it != end; ++it) {
    boost::shared_ptr<IviAttributeBaseInterface> entry = *it;
    if (!entry->wasSetByUser()) continue;
    AttributeKey key = entry->getKey();
    IviAttributeBaseInterface& live = findAttribute(key);
    int32_t type = live.getType();
    // Never a pointer from a document; an entry without value (a null real)
    // leaves the attribute as it is.
    if (type == kTypeViAddr || !container->hasValue(key)) continue;
    copyAttributeValue(type, *entry, live);
  }
}

}  // namespace impexp
