#pragma once
// The attribute model: one typed interface over the attributes of the live
// session and those of a configuration document, the document's container and
// iterator, and the session's exportable attributes.

#include <boost/functional/hash.hpp>
#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/sequenced_index.hpp>
#include <boost/multi_index_container.hpp>
#include <boost/noncopyable.hpp>
#include <boost/optional.hpp>
#include <boost/ptr_container/ptr_vector.hpp>
#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "impexp/importexport/types.h"

class tElaborationWriter;
namespace qxerr {
class Exception;
}

namespace impexp {

class IviAttributeBaseInterface {
 public:
  virtual ~IviAttributeBaseInterface() = default;
  virtual AttributeKey getKey() const = 0;
  virtual std::string getName() const = 0;
  virtual int32_t getType() const = 0;
  virtual bool wasSetByUser() const = 0;
  // Whether a document carries it: where the session gives no answer of its
  // own, whether the user set it.
  virtual bool carriedByDocuments() const { return wasSetByUser(); }
};

template <class T>
class IviAttributeInterface : public IviAttributeBaseInterface {
 public:
  virtual T getValue() const = 0;
  virtual void setValue(const T& value) = 0;
};

class AttributeFacadeFactoryInterface {
 public:
  virtual ~AttributeFacadeFactoryInterface() = default;
  // The attribute of `key` as the IviAttributeInterface<T> of its type.
  virtual boost::shared_ptr<IviAttributeBaseInterface> create(const AttributeKey& key) = 0;
};

// One attribute of a document; the container stores its value.
template <class T>
class JSONAttribute : public IviAttributeBaseInterface {
 public:
  JSONAttribute(const AttributeKey& key, int32_t type, const std::string& name)
      : id(key.id), channel(key.channel), type(type), name(name) {}

  AttributeKey getKey() const override { return AttributeKey{id, channel}; }
  std::string getName() const override { return name; }
  int32_t getType() const override { return type; }
  bool wasSetByUser() const override { return true; }

  int32_t id;
  std::string channel;
  boost::optional<T> value;
  int32_t type;
  std::string name;
};

using JSONAttributeVector = boost::ptr_vector<IviAttributeBaseInterface>;

class JSONAttributeContainerInterface {
 public:
  virtual ~JSONAttributeContainerInterface() = default;
  virtual int32_t getType(const AttributeKey& key) const = 0;
  virtual std::string getName(const AttributeKey& key) const = 0;
  virtual bool contains(const AttributeKey& key) const = 0;
  virtual std::size_t size() const = 0;
  virtual AttributeKey getKeyAt(std::size_t index) const = 0;
  virtual void addAttribute(const AttributeKey& key, int32_t type, const std::string& name) = 0;
#define QXIMPEXP_DECLARE_GET(c, T, name) virtual void getValue(const AttributeKey& key, T& value) const = 0;
  QXIMPEXP_TYPES(QXIMPEXP_DECLARE_GET)
#undef QXIMPEXP_DECLARE_GET
#define QXIMPEXP_DECLARE_SET(c, T, name) virtual void setValue(const AttributeKey& key, const std::type_identity_t<T>& value) = 0;
  QXIMPEXP_TYPES(QXIMPEXP_DECLARE_SET)
#undef QXIMPEXP_DECLARE_SET
  // Whether the entry of `key` holds a value; an entry without one is never
  // written into the session.
  virtual bool hasValue(const AttributeKey& key) const = 0;
};

// The entries of one document over a vector it does not own. Keyed
// operations reach the first entry with the key, found through an index of
// each key's first entry that follows the vector's growth; the entry last
// reached or added is tried first, as callers walk the entries in order.
class JSONAttributeContainer : public JSONAttributeContainerInterface {
 public:
  explicit JSONAttributeContainer(JSONAttributeVector* attributes) : _attributes(attributes) {}

  int32_t getType(const AttributeKey& key) const override;
  std::string getName(const AttributeKey& key) const override;
  bool contains(const AttributeKey& key) const override;
  std::size_t size() const override;
  AttributeKey getKeyAt(std::size_t index) const override;
  void addAttribute(const AttributeKey& key, int32_t type, const std::string& name) override;
#define QXIMPEXP_DECLARE_GET(c, T, name) void getValue(const AttributeKey& key, T& value) const override;
  QXIMPEXP_TYPES(QXIMPEXP_DECLARE_GET)
#undef QXIMPEXP_DECLARE_GET
#define QXIMPEXP_DECLARE_SET(c, T, name) void setValue(const AttributeKey& key, const std::type_identity_t<T>& value) override;
  QXIMPEXP_TYPES(QXIMPEXP_DECLARE_SET)
#undef QXIMPEXP_DECLARE_SET
  bool hasValue(const AttributeKey& key) const override;

 private:
  const IviAttributeBaseInterface* findEntry(const AttributeKey& key) const;
  IviAttributeBaseInterface& requireEntry(const AttributeKey& key) const;
  template <class T>
  JSONAttribute<T>& typedEntry(const AttributeKey& key) const;

  void index() const;
  void rehash(std::size_t entries) const;

  JSONAttributeVector* _attributes;
  // Per indexed entry: its key, and whether it is the first with that key.
  mutable std::vector<AttributeKey> _keys;
  mutable std::vector<bool> _isFirst;
  // Open addressing over the first entries: entry index + 1, 0 for empty.
  mutable std::vector<std::size_t> _slots;
  mutable std::size_t _recent = 0;
};

// Walks a container, creating each entry's document attribute on access.
class JSONAttributeIterator {
 public:
  static constexpr std::size_t kEnd = static_cast<std::size_t>(-1);

  JSONAttributeIterator(const JSONAttributeContainerInterface* container, AttributeFacadeFactoryInterface* factory,
                        std::size_t index);
  virtual ~JSONAttributeIterator() = default;

  boost::shared_ptr<IviAttributeBaseInterface> operator*() const;
  JSONAttributeIterator& operator++();
  bool operator==(const JSONAttributeIterator& other) const;
  bool operator!=(const JSONAttributeIterator& other) const { return !(*this == other); }

 private:
  const JSONAttributeContainerInterface* _container;
  AttributeFacadeFactoryInterface* _factory;
  std::size_t _index;
  AttributeKey _key;
};

// Walks the session's ordered keys, creating one live attribute per key.
class AttributeFacadeIterator {
 public:
  AttributeFacadeIterator(const std::vector<AttributeKey>* keys, AttributeFacadeFactoryInterface* factory,
                          std::size_t position);

  boost::shared_ptr<IviAttributeBaseInterface> operator*() const { return _attribute; }
  AttributeFacadeIterator& operator++();
  bool operator==(const AttributeFacadeIterator& other) const;
  bool operator!=(const AttributeFacadeIterator& other) const { return !(*this == other); }

 private:
  void createAtPosition();

  const std::vector<AttributeKey>* _keys;
  AttributeFacadeFactoryInterface* _factory;
  std::size_t _position;
  boost::shared_ptr<IviAttributeBaseInterface> _attribute;
};

class AttributeTypeGetterInterface {
 public:
  virtual ~AttributeTypeGetterInterface() = default;
  virtual int32_t getAttributeType(const AttributeKey& key) = 0;
};

class AttributeDefaultValueGetterInterface {
 public:
  virtual ~AttributeDefaultValueGetterInterface() = default;
  virtual int32_t getDefaultValue(const AttributeKey& key, int32_t* out) = 0;
};

class ExportableAttributeCopierInterface {
 public:
  virtual ~ExportableAttributeCopierInterface() = default;
  virtual void copyExportableAttributes(AttributeFacadeFactoryInterface* factory,
                                        JSONAttributeContainerInterface* container) = 0;
};

// What the session says of an attribute its list leaves out, so that an
// import that meets one can say why it does not set it.
struct UnlistedAttribute {
  enum class Kind {
    kUnknown,              // not an attribute of the session, or not available
    kReadOnly,             // a user may not set it
    kNotInConfigurations,  // a user may set it, but no document carries it
  };
  Kind kind = Kind::kUnknown;
  // Its name, empty when the session gives none.
  char name[256] = "";
};

class UnlistedAttributeInquiryInterface {
 public:
  virtual ~UnlistedAttributeInquiryInterface() = default;
  virtual UnlistedAttribute inquire(int32_t id) noexcept = 0;
};

// Writes, as an item, the place of member `member` of the document's
// attribute element `element`; a place it cannot write is left out.
using ElementPlace = void (*)(tElaborationWriter& items, std::size_t element, const char* member) noexcept;

class ImportableAttributeCopierInterface {
 public:
  virtual ~ImportableAttributeCopierInterface() = default;
  virtual void copyImportableAttributes(AttributeFacadeFactoryInterface* factory,
                                        JSONAttributeContainerInterface* container) = 0;
};

// The session's exportable attributes, each key once at its first place in
// the driver's list.
class ExportableAttributeInformation : public AttributeTypeGetterInterface,
                                       public AttributeDefaultValueGetterInterface,
                                       public ExportableAttributeCopierInterface,
                                       public ImportableAttributeCopierInterface {
 public:
  // `inquiry` (may be null: every unlisted attribute counts as unknown) says
  // why the session cannot take an attribute the list leaves out.
  ExportableAttributeInformation(AttributeFacadeIterator first, AttributeFacadeIterator last,
                                 UnlistedAttributeInquiryInterface* inquiry = nullptr);
  ~ExportableAttributeInformation() override = default;

  int32_t getAttributeType(const AttributeKey& key) override;
  void copyImportableAttributes(AttributeFacadeFactoryInterface* factory,
                                JSONAttributeContainerInterface* container) override;
  void copyExportableAttributes(AttributeFacadeFactoryInterface* factory,
                                JSONAttributeContainerInterface* container) override;
  int32_t getDefaultValue(const AttributeKey& key, int32_t* out) override;

  std::size_t size() const { return _attributes.size(); }

  // One attribute of an export as read from the session.
  struct ExportedAttribute {
    const AttributeKey* key;
    const std::string* name;
    AttributeValue value;
  };

  // The attributes an export writes, in list order: those a document
  // carries, but a ViAddr (a pointer means nothing outside this process),
  // each asked whether it is taken, then for its name, then for its value.
  // All are read before the document is written: the engine's work and the
  // writer's each run whole, which costs less than taking turns. Key and
  // name stay with the attribute.
  std::vector<ExportedAttribute> readExportable() const;

 private:
  friend class AttributeImport;

#define QXIMPEXP_TYPED_POINTER(c, T, name) , IviAttributeInterface<T>*
  using TypedPointer = std::variant<std::monostate QXIMPEXP_TYPES(QXIMPEXP_TYPED_POINTER)>;
#undef QXIMPEXP_TYPED_POINTER

  // The key is kept beside the attribute, so look-ups ask it nothing; the
  // ordinal is the attribute's place in the list; the typed view is the
  // attribute as the IviAttributeInterface<T> of the type it had when it was
  // listed (none when it is not one), cast once; the name is the one the
  // first export read (a name never changes once the attribute exists).
  struct Entry {
    AttributeKey key;
    boost::shared_ptr<IviAttributeBaseInterface> attribute;
    std::size_t ordinal;
    TypedPointer typed;
    mutable boost::optional<std::string> name;

    // The name, read at the first call.
    const std::string& nameRead() const {
      if (!name) name = attribute->getName();
      return *name;
    }
  };

  // The attribute as IviAttributeInterface<T>: the typed view when it is of
  // that type, else a reference cast (std::bad_cast when it is not one).
  template <class T>
  static IviAttributeInterface<T>& typedAttribute(const Entry& entry, T*) {
    if (auto* view = std::get_if<IviAttributeInterface<T>*>(&entry.typed); view != nullptr && *view != nullptr) {
      return **view;
    }
    return dynamic_cast<IviAttributeInterface<T>&>(*entry.attribute);
  }

  // The listed attribute of `key`. Else the refusal: the id listed for
  // another channel (0xBFFA0020), or not listed, with the inquiry's reason:
  // read-only (0xBFFA000D, as a user's set gets), not carried by documents,
  // or unknown (0xBFFA000C); each with the id and, where known, the name,
  // after the place of the element (`place` writes it, when given).
  const Entry& findEntry(const AttributeKey& key, ElementPlace place = nullptr, std::size_t element = 0) const;
  IviAttributeBaseInterface& findAttribute(const AttributeKey& key) const { return *findEntry(key).attribute; }
  using Attributes = boost::multi_index_container<
      Entry, boost::multi_index::indexed_by<
                 boost::multi_index::hashed_unique<boost::multi_index::member<Entry, AttributeKey, &Entry::key>,
                                                   boost::hash<AttributeKey>>,
                 boost::multi_index::sequenced<>>>;
  Attributes _attributes;
  UnlistedAttributeInquiryInterface* _inquiry;
};

// The writes of one import, gathered while the document is read and made
// once it has been read whole, straight from the document's values. Each
// element names a listed attribute; every element of an attribute writes the
// value the document gave that attribute last (never a ViAddr), in document
// order.
class AttributeImport : private boost::noncopyable {
 public:
  AttributeImport(const ExportableAttributeInformation& information, std::size_t elements);

  // Adds the next element: its attribute's type. An attribute the session
  // does not list for the channel is refused with the element's place
  // (`place` writes it from the element's index).
  int32_t addElement(const AttributeKey& key, ElementPlace place = nullptr);

  // The name of the last element's attribute.
  const std::string& lastName() const;

  // The value of the last element's attribute, of the attribute's value type.
  template <class T>
  void setValue(T&& value) {
    _values[_elements.back()->ordinal].template emplace<std::decay_t<T>>(std::forward<T>(value));
  }

  // Writes the elements in document order; the first failure ends the walk
  // and what was written stays. A write the session refuses (a value out of
  // range, an attribute it does not let be written) keeps its status, with
  // the element's place (`place` writes it from the element's index; none
  // without it) and the attribute's id and name as items.
  void write(ElementPlace place = nullptr) const;

 private:
  using Entry = ExportableAttributeInformation::Entry;

  static void describeRefusal(qxerr::Exception& refused, ElementPlace place, std::size_t index,
                              const Entry& element) noexcept;

  const ExportableAttributeInformation& _information;
  std::vector<const Entry*> _elements;
  // By the attribute's ordinal.
  std::vector<AttributeValue> _values;
};

// Reads `source` and writes `destination` as the value type of `type`;
// nothing for a code outside the seven.
void copyAttributeValue(int32_t type, IviAttributeBaseInterface& source, IviAttributeBaseInterface& destination);

}  // namespace impexp
