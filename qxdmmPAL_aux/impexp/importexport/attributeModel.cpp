/*
 * Keeps attributes by key, an id plus a channel, and moves their values between documents and the
 * live session. The container holds a document's entries in order and finds them through a hash
 * index that it brings up to date on each lookup. ExportableAttributeInformation takes the live
 * attributes once from a pair of iterators; exports read them all before anything is stored. An
 * import through AttributeImport has two phases: addElement resolves each document element to a
 * held entry, and write then sends the values in document order. AttributeImport points into the
 * information object, which must outlive it.
 */
#include "impexp/importexport/attributeModel.h"

#include <boost/functional/hash.hpp>
#include <functional>
#include <typeinfo>
#include <utility>

#include "impexp/importexport/errors.h"

namespace impexp {

namespace {
constexpr char kContainerUnit[] = "impexp/importexport/JSONAttributeContainer";
constexpr char kIteratorUnit[] = "impexp/importexport/JSONAttributeIterator";
constexpr char kInformationUnit[] = "impexp/importexport/ExportableAttributeInformation";
// The translator's term of an attribute a user may set but no document carries.
constexpr char kNotInConfigurations[] = "kImpexpAttributeNotInConfigurations";
}  // namespace

// boost::hash finds this function through argument-dependent lookup. It may only use fields that
// equal keys share, or a lookup by key would miss entries that are held.
std::size_t hash_value(const AttributeKey& key) {
  std::size_t seed = 0;
  boost::hash_combine(seed, key.id);
  boost::hash_combine(seed, key.channel);
  return seed;
}

// ---------------------------------------------------------------- container

namespace {
// dynamic_cast<To&>, shorter when the object is exactly a To.
template <class To, class From>
To& exactCast(From& object) {
  // static_cast checks nothing at run time; the typeid match is what makes it valid. In the other
  // case dynamic_cast accepts a class derived from To and throws std::bad_cast for the rest.
  if (typeid(object) == typeid(To)) return static_cast<To&>(object);
  return dynamic_cast<To&>(object);
}

// The callers keep only the low bits of the hash. The low bits of the product depend only on the
// low bits of the id, so the final shift folds higher bits down into them. The cast to uint32_t
// keeps a negative id from being sign-extended. An empty channel skips the string hash.
std::size_t slotHash(const AttributeKey& key) {
  std::size_t hash = static_cast<uint32_t>(key.id) * 0x9E3779B97F4A7C15u;
  if (!key.channel.empty()) hash ^= std::hash<std::string>()(key.channel);
  return hash ^ (hash >> 29);
}

}  // namespace

// Builds a table whose size is a power of two, at least 64 and at least twice `entries`: 32
// entries give 64 slots, 33 give 128. The power of two lets a mask replace the modulo, and the
// half-empty table guarantees a free slot, without which the probe loops would not end.
void JSONAttributeContainer::rehash(std::size_t entries) const {
  std::size_t capacity = 64;
  while (capacity < 2 * entries) capacity *= 2;
  std::vector<std::size_t> slots(capacity, 0);
  for (std::size_t i = 0; i < _keys.size(); ++i) {
    // Duplicates have no slot of their own, so a lookup cannot reach them.
    if (!_isFirst[i]) continue;
    std::size_t slot = slotHash(_keys[i]) & (capacity - 1);
    while (slots[slot] != 0) slot = (slot + 1) & (capacity - 1);
    // Stored as index plus one, because 0 marks a free slot.
    slots[slot] = i + 1;
  }
  // The new table is filled aside and swapped in at the end, so a failed allocation leaves the old
  // one usable.
  _slots.swap(slots);
}

// Catches up with entries added since the last lookup, so adding needs no index work. Only the
// count is compared: fewer entries than keys discards the index and rebuilds it, while a key
// already indexed must not change in place.
void JSONAttributeContainer::index() const {
  std::size_t size = _attributes->size();
  if (_keys.size() > size) {
    _keys.clear();
    _isFirst.clear();
    _slots.clear();
  }
  // What may throw comes before any change, so a failure leaves the index as
  // it was.
  for (std::size_t i = _keys.size(); i < size; ++i) {
    AttributeKey key = (*_attributes)[i].getKey();
    // Grows while _keys does not yet hold entry i, so the rehash cannot place it and the probe
    // below inserts it once. The first entry finds no table (2 > 0) and gets 64 slots; the 33rd
    // (66 > 64) moves to 128.
    if (2 * (i + 1) > _slots.size()) rehash(i + 1);
    _keys.push_back(std::move(key));
    try {
      // Pushing the flag may allocate and throw; the key is then taken back, since _keys and
      // _isFirst must stay equally long.
      _isFirst.push_back(false);
    } catch (...) {
      _keys.pop_back();
      throw;
    }
    // A later duplicate keeps the first.
    std::size_t mask = _slots.size() - 1;
    // Linear probing that ends at a free slot or at an equal key. With an equal key the new entry
    // gets no slot and its flag stays false.
    std::size_t slot = slotHash(_keys[i]) & mask;
    while (_slots[slot] != 0 && !(_keys[_slots[slot] - 1] == _keys[i])) slot = (slot + 1) & mask;
    if (_slots[slot] == 0) {
      _slots[slot] = i + 1;
      _isFirst[i] = true;
    }
  }
}

const IviAttributeBaseInterface* JSONAttributeContainer::findEntry(const AttributeKey& key) const {
  index();
  // Shortcut for repeated access to one entry, as when getKeyAt is followed by hasValue and
  // getValue. The _isFirst test keeps the rule that the first duplicate wins: if entries 0 and 3
  // share a key and getKeyAt(3) set _recent to 3, the search goes on through the slots and returns
  // entry 0.
  if (_recent < _keys.size() && _isFirst[_recent] && _keys[_recent] == key) return &(*_attributes)[_recent];
  // With no slots the mask would be 0 - 1, all bits set, and the probe would read outside the
  // vector.
  if (_slots.empty()) return nullptr;
  std::size_t mask = _slots.size() - 1;
  for (std::size_t slot = slotHash(key) & mask; _slots[slot] != 0; slot = (slot + 1) & mask) {
    std::size_t entry = _slots[slot] - 1;
    if (_keys[entry] == key) {
      _recent = entry;
      return &(*_attributes)[entry];
    }
  }
  return nullptr;
}

// The lookup for callers that need the entry to exist; contains uses findEntry instead, where a
// missing key is an ordinary answer.
IviAttributeBaseInterface& JSONAttributeContainer::requireEntry(const AttributeKey& key) const {
  const IviAttributeBaseInterface* entry = findEntry(key);
  if (entry == nullptr) {
    raise(kErrAttributeNotFound, {kContainerUnit, 104},
          [&](tElaborationWriter& items) { addAttributeIdItem(items, key.id); });
  }
  // Only findEntry's return type added the const; the entries themselves are mutable, and setValue
  // writes through this reference.
  return const_cast<IviAttributeBaseInterface&>(*entry);
}

template <class T>
JSONAttribute<T>& JSONAttributeContainer::typedEntry(const AttributeKey& key) const {
  // A reference cast: an entry of another type throws std::bad_cast.
  return exactCast<JSONAttribute<T>>(requireEntry(key));
}

int32_t JSONAttributeContainer::getType(const AttributeKey& key) const { return requireEntry(key).getType(); }

std::string JSONAttributeContainer::getName(const AttributeKey& key) const { return requireEntry(key).getName(); }

bool JSONAttributeContainer::contains(const AttributeKey& key) const { return findEntry(key) != nullptr; }

std::size_t JSONAttributeContainer::size() const { return _attributes->size(); }

// Goes by position, so it also gives the keys of duplicates that a lookup by key passes over.
// Marking the entry as recent speeds up the value access that usually follows.
AttributeKey JSONAttributeContainer::getKeyAt(std::size_t index) const {
  if (index >= _attributes->size()) {
    raise(kErrOutOfRange, {kContainerUnit, 126},
          [](tElaborationWriter& items) { addCommentItem(items, "Index out of range for attributeVector."); });
  }
  _recent = index;
  return (*_attributes)[index].getKey();
}

// `typed` serves only to carry the type T that belongs to the type code. The key is not compared
// with those already present: a second entry with the same key is appended, and lookups keep going
// to the first.
void JSONAttributeContainer::addAttribute(const AttributeKey& key, int32_t type, const std::string& name) {
  visitType(type, [&](auto* typed) {
    using T = std::remove_pointer_t<decltype(typed)>;
    _attributes->push_back(new JSONAttribute<T>(key, type, name));
    _recent = _attributes->size() - 1;
  });
}

// Defines one getValue overload for each supported type. The type of `value` must match the
// entry's, or typedEntry throws std::bad_cast; an entry that has no value yet raises instead of
// leaving `value` unset.
#define QXIMPEXP_DEFINE_GET(c, T, name)                                                    \
  void JSONAttributeContainer::getValue(const AttributeKey& key, T& value) const {         \
    JSONAttribute<T>& entry = typedEntry<T>(key);                                          \
    if (!entry.value) {                                                                    \
      raise(kErrSoftwareFault, {kContainerUnit, 150},                                      \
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
  // A missing key raises here, so false means an entry that exists without a value.
  const IviAttributeBaseInterface& entry = requireEntry(key);
  bool present = false;
  visitType(entry.getType(), [&](auto* typed) {
    using T = std::remove_pointer_t<decltype(typed)>;
    // Casts pointers rather than references, so an entry that is not a JSONAttribute of its type
    // code yields null and counts as having no value, without an exception.
    const auto* attribute = typeid(entry) == typeid(JSONAttribute<T>) ? static_cast<const JSONAttribute<T>*>(&entry)
                                                                       : dynamic_cast<const JSONAttribute<T>*>(&entry);
    present = attribute != nullptr && attribute->value.has_value();
  });
  return present;
}

// ---------------------------------------------------------------- iterators

JSONAttributeIterator::JSONAttributeIterator(const JSONAttributeContainerInterface* container,
                                             AttributeFacadeFactoryInterface* factory, std::size_t index)
    : _container(container), _factory(factory), _index(index) {
  // Any index past the last entry becomes kEnd, so end iterators compare equal whatever index they
  // were made with.
  if (_index >= _container->size()) {
    _index = kEnd;
  } else {
    _key = _container->getKeyAt(_index);
  }
}

boost::shared_ptr<IviAttributeBaseInterface> JSONAttributeIterator::operator*() const {
  if (_index == kEnd) raise(kErrOutOfRange, {kIteratorUnit, 185});
  return _factory->create(_key);
}

JSONAttributeIterator& JSONAttributeIterator::operator++() {
  if (_index == kEnd) raise(kErrOutOfRange, {kIteratorUnit, 190});
  ++_index;
  if (_index >= _container->size()) {
    _index = kEnd;
    // operator== compares the key too, so it is cleared to match a freshly made end. In a
    // container of 3, stepping on from index 2 gives kEnd with an empty key, the same state as an
    // iterator made with index 3.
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

// Creates the object on arrival, not on dereference. At or past the end _attribute stays null,
// which lets two end iterators compare equal.
void AttributeFacadeIterator::createAtPosition() {
  _attribute.reset();
  if (_position < _keys->size()) _attribute = _factory->create((*_keys)[_position]);
}

AttributeFacadeIterator& AttributeFacadeIterator::operator++() {
  // Not checked against the end: a step from there would move past it, and the iterator would no
  // longer equal the end one.
  ++_position;
  createAtPosition();
  return *this;
}

// Two iterators at the same place before the end are equal only if they hold the same attribute
// object, as a copy does.
bool AttributeFacadeIterator::operator==(const AttributeFacadeIterator& other) const {
  return _keys == other._keys && _factory == other._factory && _position == other._position &&
         _attribute == other._attribute;
}

// ---------------------------------------------------------------- information

void copyAttributeValue(int32_t type, IviAttributeBaseInterface& source, IviAttributeBaseInterface& destination) {
  // Both attributes must implement the interface for `type`; otherwise the reference cast throws
  // std::bad_cast before the destination is touched.
  visitType(type, [&](auto* typed) {
    using T = std::remove_pointer_t<decltype(typed)>;
    auto& from = dynamic_cast<IviAttributeInterface<T>&>(source);
    auto& to = dynamic_cast<IviAttributeInterface<T>&>(destination);
    to.setValue(from.getValue());
  });
}

ExportableAttributeInformation::ExportableAttributeInformation(AttributeFacadeIterator first,
                                                               AttributeFacadeIterator last,
                                                               UnlistedAttributeInquiryInterface* inquiry)
    : _inquiry(inquiry) {
  for (; first != last; ++first) {
    boost::shared_ptr<IviAttributeBaseInterface> attribute = *first;
    // The live factory gives no object for a type outside the seven.
    if (!attribute) {
      raise(kErrSoftwareFault, {kInformationUnit, 245}, [](tElaborationWriter& items) {
        addCommentItem(items, "Unknown type when creating attribute facade!");
      });
    }
    AttributeKey key = attribute->getKey();
    // The ordinal is the number of entries held so far. A refused duplicate does not raise that
    // number, so ordinals stay dense: keys A, B, A, C give A 0, B 1 and C 2. AttributeImport
    // relies on this when it uses the ordinal as an index into _values.
    Entry entry{std::move(key), attribute, _attributes.size(), std::monostate(), boost::none};
    visitType(attribute->getType(), [&](auto* typed) {
      using T = std::remove_pointer_t<decltype(typed)>;
      // Casts once and keeps the typed pointer for later reads and writes. It points into the
      // object that the entry's shared pointer keeps alive.
      entry.typed = dynamic_cast<IviAttributeInterface<T>*>(attribute.get());
    });
    _attributes.get<1>().push_back(std::move(entry));  // a key already held keeps its first place
  }
}

// Returns the held entry or raises, never an empty result. The work after the failed lookup only
// finds the most exact reason: a channel the attribute does not have, an attribute that cannot be
// written, one that documents do not carry, or an unknown id. `place` may be null; otherwise it
// adds where in the document the element stands.
const ExportableAttributeInformation::Entry& ExportableAttributeInformation::findEntry(const AttributeKey& key,
                                                                                       ElementPlace place,
                                                                                       std::size_t element) const {
  const auto& byKey = _attributes.get<0>();
  auto found = byKey.find(key);
  if (found != byKey.end()) return *found;
  auto placeOf = [&](tElaborationWriter& items, const char* member) {
    if (place != nullptr) place(items, element, member);
  };
  // The id is held, but under another channel: with id 5 held for channel "0", a document asking
  // for id 5 on "1" is told that the channel is wrong, not the attribute. The scan is linear, but
  // runs only when the import is about to be refused.
  for (const Entry& entry : _attributes.get<1>()) {
    if (entry.key.id != key.id) continue;
    // A name that cannot be read is left out; the refusal stands.
    const char* name = nullptr;
    try {
      name = entry.nameRead().c_str();
    } catch (...) {
      name = nullptr;
    }
    raise(kErrInvalidChannel, {kInformationUnit, 265}, [&](tElaborationWriter& items) {
      placeOf(items, "channel");
      addAttributeIdItem(items, key.id);
      addUsageItem(items, kUsageChannelName, key.channel.c_str());
      if (name != nullptr) addUsageItem(items, kUsageAttributeName, name);
    });
  }
  const UnlistedAttribute unlisted = _inquiry != nullptr ? _inquiry->inquire(key.id) : UnlistedAttribute{};
  auto describe = [&](tElaborationWriter& items) {
    placeOf(items, "id");
    addAttributeIdItem(items, key.id);
    if (unlisted.name[0] != '\0') addUsageItem(items, kUsageAttributeName, unlisted.name);
  };
  // raise does not return, so the cases that call it need no break; kUnknown leaves the switch for
  // the general refusal below.
  switch (unlisted.kind) {
    case UnlistedAttribute::Kind::kReadOnly:
      raise(kErrAttributeNotWritable, {kInformationUnit, 273}, describe);
    case UnlistedAttribute::Kind::kNotInConfigurations:
      // The code of an attribute the import does not take; the reason says
      // that the session has it, but that documents do not carry it.
      raise(kErrAttributeNotFound, {kInformationUnit, 277}, [&](tElaborationWriter& items) {
        items.addUsageElaboration(kNotInConfigurations);
        describe(items);
      });
    case UnlistedAttribute::Kind::kUnknown:
      break;
  }
  raise(kErrAttributeNotFound, {kInformationUnit, 271}, describe);
}

int32_t ExportableAttributeInformation::getAttributeType(const AttributeKey& key) {
  return findAttribute(key).getType();
}

// The result is what the attribute's getValue gives at this moment, so the call reads the
// attribute each time. Only int attributes are accepted, and `out` may be null.
int32_t ExportableAttributeInformation::getDefaultValue(const AttributeKey& key, int32_t* out) {
  IviAttributeBaseInterface& attribute = findAttribute(key);
  auto* typed = dynamic_cast<IviAttributeInterface<int>*>(&attribute);
  if (typed == nullptr) {
    raise(kErrSoftwareFault, {kInformationUnit, 283}, [](tElaborationWriter& items) {
      addCommentItem(items, "Unknown type when creating attribute facade!");
    });
  }
  int32_t value = typed->getValue();
  if (out != nullptr) *out = value;
  return value;
}

// Collects the values in list order. The results point to the key and the name inside the held
// entries rather than copying them, so they must not outlive this object.
std::vector<ExportableAttributeInformation::ExportedAttribute> ExportableAttributeInformation::readExportable() const {
  std::vector<ExportedAttribute> read;
  read.reserve(_attributes.size());
  for (const Entry& held : _attributes.get<1>()) {
    if (!held.attribute->carriedByDocuments()) continue;
    visitType(held.attribute->getType(), [&](auto* typed) {
      using T = std::remove_pointer_t<decltype(typed)>;
      // Decided at compile time: pointer-typed attributes are left out, so no address gets into a
      // document.
      if constexpr (!std::is_pointer_v<T>) {
        IviAttributeInterface<T>& attribute = typedAttribute(held, typed);
        // The name is read once and kept in the entry, even though the method is const; later
        // exports take it from there.
        if (!held.name) held.name = attribute.getName();
        read.push_back(
            ExportedAttribute{&held.key, &*held.name, AttributeValue(std::in_place_type<T>, attribute.getValue())});
      }
    });
  }
  return read;
}

void ExportableAttributeInformation::copyExportableAttributes(AttributeFacadeFactoryInterface* /*factory*/,
                                                              JSONAttributeContainerInterface* container) {
  // The whole list is read before the loop starts, so a read that throws leaves the container
  // untouched.
  for (const ExportedAttribute& attribute : readExportable()) {
    std::visit(
        [&](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          if constexpr (!std::is_same_v<T, std::monostate>) {
            container->addAttribute(*attribute.key, TypeCode<T>::value, *attribute.name);
            // setValue looks the entry up by key and raises when it is missing, so addAttribute
            // has to come first.
            container->setValue(*attribute.key, value);
          }
        },
        attribute.value);
  }
}

void ExportableAttributeInformation::copyImportableAttributes(AttributeFacadeFactoryInterface* /*factory*/,
                                                              JSONAttributeContainerInterface* container) {
  // The entries in document order, each read as its document facade would
  // read it; every document entry counts as set by the user.
  std::size_t count = container->size();
  for (std::size_t i = 0; i < count; ++i) {
    AttributeKey key = container->getKeyAt(i);
    // Raises for a key the session does not hold. Values are written one by one, so the entries
    // before this one have been set by then.
    IviAttributeBaseInterface& live = findAttribute(key);
    int32_t type = live.getType();
    // Never a pointer from a document; an entry without value leaves the
    // attribute as it is.
    if (type == kTypeViAddr || !container->hasValue(key)) continue;
    visitType(type, [&](auto* typed) {
      using T = std::remove_pointer_t<decltype(typed)>;
      T value{};
      // T comes from the live attribute, not from the document entry; an entry of another type
      // throws std::bad_cast before the live attribute is changed.
      container->getValue(key, value);
      dynamic_cast<IviAttributeInterface<T>&>(live).setValue(value);
    });
  }
}

// ---------------------------------------------------------------- import

AttributeImport::AttributeImport(const ExportableAttributeInformation& information, std::size_t elements)
    : _information(information), _values(information.size()) {
  _elements.reserve(elements);
}

// Resolves the key at once, so an unknown attribute stops the import before write has sent
// anything. The returned type is that of the live attribute, which tells the caller what kind of
// value to read.
int32_t AttributeImport::addElement(const AttributeKey& key, ElementPlace place) {
  // The count before the push is the zero-based position of this element, which a refusal reports.
  const Entry& entry = _information.findEntry(key, place, _elements.size());
  _elements.push_back(&entry);
  return entry.attribute->getType();
}

// Valid only after a successful addElement; back() on an empty vector is undefined.
const std::string& AttributeImport::lastName() const {
  return _elements.back()->nameRead();
}

// Sends the values in document order, since setting one attribute may depend on another set before
// it. Values are stored per attribute, not per element: if elements 0 and 2 both name the
// attribute with ordinal 4, _values[4] is written twice. An attribute without a value (monostate)
// is skipped. A refusal ends the loop, and the values sent before it stay set.
void AttributeImport::write(ElementPlace place) const {
  for (std::size_t i = 0; i < _elements.size(); ++i) {
    const Entry* element = _elements[i];
    try {
      std::visit(
          [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            // Never a pointer from a document.
            if constexpr (!std::is_same_v<T, std::monostate> && !std::is_pointer_v<T>) {
              ExportableAttributeInformation::typedAttribute(*element, static_cast<T*>(nullptr)).setValue(value);
            }
          },
          _values[element->ordinal]);
    } catch (qxerr::Exception& refused) {
      // The items are added to the caught exception itself, so the bare throw passes on the same
      // refusal with its place, id and name. Exceptions of other types leave without these
      // details.
      describeRefusal(refused, place, i, *element);
      throw;
    }
  }
}

// Being noexcept, it would end the process if an exception escaped. Reading the name may fail, so
// it has its own try block.
void AttributeImport::describeRefusal(qxerr::Exception& refused, ElementPlace place, std::size_t index,
                                      const Entry& element) noexcept {
  // The name is read before any item is written: a read that fails leaves
  // it out, and the refusal keeps its own status.
  const char* name = nullptr;
  try {
    name = element.nameRead().c_str();
  } catch (...) {
    name = nullptr;
  }
  tElaborationWriter items = initElaborationWithTranslator(atat::kTranslatorName, refused.status);
  if (place != nullptr) place(items, index, "value");
  addAttributeIdItem(items, element.key.id);
  if (name != nullptr) addUsageItem(items, kUsageAttributeName, name);
}

}  // namespace impexp
