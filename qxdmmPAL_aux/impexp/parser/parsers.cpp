/*
 * Turns the JSON text of an exported configuration into attribute values for a session and refuses
 * what does not fit. The string parser validates the text against a schema and hands on a shared
 * document. The document parser then compares its versions and devices with the session's, and
 * only after that runs the entity parsers, to which it passes the channel and alias translations.
 * The attribute parser feeds each element into an AttributeImport and asks it to write once the
 * last one has been read. Refusals are raised as errors, many with a JSON pointer to the place.
 * The first schema build and the first validation in the process run under a lock that fork
 * handlers hold.
 */
#include "impexp/parser/parsers.h"

#include <atomic>
#include <boost/make_shared.hpp>
#include <cstring>
#include <mutex>

#include "data/models.h"
#include "impexp/importexport/errors.h"
#include "qxdynlib/dynload.h"
#include "qxrt/caselessCompare.h"

namespace impexp {

namespace {
constexpr char kStringParserUnit[] = "impexp/parser/JSONStringParser";
constexpr char kDocumentParserUnit[] = "impexp/parser/JSONDocumentParser";
constexpr char kAttributeParserUnit[] = "impexp/parser/AttributeJSONParser";

using json::Value;

// rapidjson makes its keyword strings and its typeless schema (statics of its
// functions) the first time a schema is built and a document validated. Until
// each has been done once it is done under this lock, which every fork holds:
// a child never finds one of those statics half made by a thread it does not
// have. Forks: held through gFirstUseForkHandlers.
constinit std::mutex gFirstUse;
// Two flags, because building a schema and validating a document are separate first uses: having
// done one says nothing about the other.
std::atomic<bool> gSchemaBuilt{false};
std::atomic<bool> gDocumentValidated{false};

// Registers the handlers for as long as the object lives. The registration gets the member itself,
// whose initializer has run before the constructor's body, so the object must stay where it was
// made.
struct tFirstUseForkHandlers {
  tFirstUseForkHandlers() noexcept { dynlibRegisterForkHandlers(handlers); }
  ~tFirstUseForkHandlers() { dynlibUnregisterForkHandlers(handlers); }
  qxneutral::tForkHandlers handlers{&qxneutral::holdMutex,
                                    &qxneutral::tryHoldMutex,
                                    &qxneutral::releaseMutex,
                                    &qxneutral::releaseMutex,
                                    &gFirstUse,
                                    "import/export parser first use"};
};

// Built during static initialization. The mutex it points to is constinit and therefore ready
// before this constructor runs, whatever the order of the other statics.
tFirstUseForkHandlers gFirstUseForkHandlers;

// Runs `step`, under gFirstUse until it has once run to its end.
template <class Step>
void firstUnderForkLock(std::atomic<bool>& done, Step&& step) {
  // The acquire pairs with the release store below: a thread that sees true also sees everything
  // the first run wrote, and may go on without the lock.
  if (done.load(std::memory_order_acquire)) {
    step();
    return;
  }
  // Threads that arrive before the flag is set queue here and each run their own step under the
  // lock. That costs only time, since a step does its caller's work and cannot be skipped.
  std::lock_guard<std::mutex> hold(gFirstUse);
  step();
  // Set only after the step returns. A step that throws leaves the flag false, so the next caller
  // takes the lock again.
  done.store(true, std::memory_order_release);
}

// The URI fragment form starts with "#", so places found by the validator look the same as the
// "#/devices/2" style that Path makes.
std::string stringify(const json::Pointer& pointer) {
  json::StringBuffer buffer;
  pointer.StringifyUriFragment(buffer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

// A JSON pointer: a fixed text, or a text and an array index; the text is
// only made when a refusal reports it.
class Path {
 public:
  // Not explicit, so that the helpers below can be called with a plain literal such as "#". Only
  // the pointer is kept, so the text must outlive the Path; a literal does.
  Path(const char* text) : _text(text) {}
  Path(const char* prefix, rapidjson::SizeType index) : _text(prefix), _index(index), _indexed(true) {}

  // Path("#/devices/", 2).text("modelNumber") gives "#/devices/2/modelNumber", and
  // Path("#").text("session") gives "#/session". The separator before a member is added here,
  // while the one before an index belongs to the prefix.
  std::string text(const char* member = nullptr) const {
    std::string result = _text;
    if (_indexed) result += std::to_string(_index);
    if (member != nullptr) result.append("/").append(member);
    return result;
  }

 private:
  const char* _text;
  rapidjson::SizeType _index = 0;
  bool _indexed = false;
};

// A value of the wrong kind or range: nothing is read from it.
[[noreturn]] void refuse(const char* unit, uint32_t line, const Path& path, const char* member = nullptr) {
  std::string pointer = path.text(member);
  // The lambda borrows the string made above, which lives until the raise leaves this function.
  raise(kErrCorruptedFormat, {unit, line},
        [&](tElaborationWriter& items) { addUsageItem(items, kUsageSchemaErrorPath, pointer.c_str()); });
}

// An attribute's "value" of the wrong kind or range: its place and the
// attribute it was meant for, by id and name.
[[noreturn]] void refuseValue(const char* unit, uint32_t line, const Path& path, int32_t id, const std::string& name) {
  std::string pointer = path.text("value");
  raise(kErrCorruptedFormat, {unit, line}, [&](tElaborationWriter& items) {
    addUsageItem(items, kUsageSchemaErrorPath, pointer.c_str());
    addAttributeIdItem(items, id);
    addUsageItem(items, kUsageAttributeName, name.c_str());
  });
}

// The place of member `member` of the document's attribute element `element`.
void attributeMemberPlace(tElaborationWriter& items, std::size_t element, const char* member) noexcept {
  // The function is noexcept, so an allocation failure while the text is built must be caught
  // here; if it got out, it would end the process.
  try {
    const std::string pointer = Path("#/attributes/", static_cast<rapidjson::SizeType>(element)).text(member);
    addUsageItem(items, kUsageSchemaErrorPath, pointer.c_str());
  } catch (...) {
    // Without room for the place the refusal still names the attribute.
  }
}

// Returns its argument so that checks can be nested: the result of requireMember goes straight in,
// and the caller receives a value known to be an object.
const Value& requireObject(const Value& value, const char* unit, uint32_t line, const Path& pointer) {
  if (!value.IsObject()) refuse(unit, line, pointer);
  return value;
}

// The value must already be known to be an object, which rapidjson's FindMember takes for granted.
// The pointer returned leads into the document and is good only while that lives.
const Value* findMember(const Value& object, const char* name) {
  Value::ConstMemberIterator found = object.FindMember(name);
  return found == object.MemberEnd() ? nullptr : &found->value;
}

const Value& requireMember(const Value& object, const char* name, const char* unit, uint32_t line,
                           const Path& pointer) {
  const Value* member = findMember(object, name);
  if (member == nullptr) refuse(unit, line, pointer, name);
  return *member;
}

int32_t requireInt(const Value& object, const char* name, const char* unit, uint32_t line,
                   const Path& pointer) {
  const Value& member = requireMember(object, name, unit, line, pointer);
  // IsInt accepts only integers that fit a signed 32-bit int: 3000000000, 1.0 and "1" are all
  // refused.
  if (!member.IsInt()) refuse(unit, line, pointer, name);
  return member.GetInt();
}

std::string requireString(const Value& object, const char* name, const char* unit, uint32_t line,
                          const Path& pointer) {
  const Value& member = requireMember(object, name, unit, line, pointer);
  if (!member.IsString()) refuse(unit, line, pointer, name);
  // Copied by length, so an escaped NUL inside the JSON string does not cut it short.
  return std::string(member.GetString(), member.GetStringLength());
}

const Value& requireArray(const Value& object, const char* name, const char* unit, uint32_t line,
                          const Path& pointer) {
  const Value& member = requireMember(object, name, unit, line, pointer);
  if (!member.IsArray()) refuse(unit, line, pointer, name);
  return member;
}

// The members of one "attributes" element in one walk; the first of a
// repeated name counts, as with FindMember.
struct ElementMembers {
  explicit ElementMembers(const Value& element) {
    // Each key is tried against the four names until one matches, and other members are passed
    // over. A slot left null means that the member is missing, which the caller must check before
    // using it.
    for (Value::ConstMemberIterator m = element.MemberBegin(); m != element.MemberEnd(); ++m) {
      take(m->name, m->value, "id", id) || take(m->name, m->value, "name", name) ||
          take(m->name, m->value, "channel", channel) || take(m->name, m->value, "value", value);
    }
  }

  const Value* id = nullptr;
  const Value* name = nullptr;
  const Value* channel = nullptr;
  const Value* value = nullptr;

 private:
  template <std::size_t N>
  static bool take(const Value& key, const Value& member, const char (&wanted)[N], const Value*& slot) {
    // N counts the literal's terminating NUL, so for "id" N is 3 and two bytes are compared. The
    // length is tested first, which keeps memcmp within the key.
    if (key.GetStringLength() != N - 1 || std::memcmp(key.GetString(), wanted, N - 1) != 0) return false;
    // A repeated name still returns true, which ends the chain of tries, but the slot keeps the
    // first value.
    if (slot == nullptr) slot = &member;
    return true;
  }
};

// One "value" by the value type; false when its kind or range does not fit.
bool readDocumentValue(const Value& v, int& out) { return v.IsInt() && ((out = v.GetInt()), true); }
// IsInt64 also holds for smaller integers, so 5 is accepted here as well. In all these overloads
// the assignment comes after the && and runs only when the kind fits; otherwise out keeps its
// value.
bool readDocumentValue(const Value& v, long& out) { return v.IsInt64() && ((out = v.GetInt64()), true); }
bool readDocumentValue(const Value& v, unsigned int& out) { return v.IsUint() && ((out = v.GetUint()), true); }
bool readDocumentValue(const Value& v, std::string& out) {
  return v.IsString() && ((out.assign(v.GetString(), v.GetStringLength())), true);
}
bool readDocumentValue(const Value& v, unsigned short& out) {
  return v.IsBool() && ((out = v.IsTrue() ? 1 : 0), true);
}
// Any JSON number will do: a real written as 5 is read as 5.0.
bool readDocumentValue(const Value& v, double& out) { return v.IsNumber() && ((out = v.GetDouble()), true); }

// The line of the model table with the product number, null when none.
const nQXDMMCAPS000::data::tModelLine* productLine(int32_t product) {
  for (const nQXDMMCAPS000::data::tModelLine& line : nQXDMMCAPS000::data::kModels) {
    // Compared in 64 bits, so that a negative product number from a document is not turned into a
    // large unsigned one.
    if (static_cast<int64_t>(line.deviceId) == product) return &line;
  }
  return nullptr;
}

// A document of another board kind of the session's model ("PXI-V31A" for a
// "PCI-V31A") says so and names both; another model the code's text covers.
void describeOtherBoardKind(tElaborationWriter& items, int32_t documentProduct, int32_t sessionProduct) {
  const nQXDMMCAPS000::data::tModelLine* document = productLine(documentProduct);
  const nQXDMMCAPS000::data::tModelLine* session = productLine(sessionProduct);
  // The caller has already found that the two numbers differ, so equal family names mean another
  // board kind of one model. If either number is not in the table, nothing is added and the error
  // stands with its code alone.
  if (document == nullptr || session == nullptr || std::strcmp(document->familyName, session->familyName) != 0) return;
  items.addUsageElaboration(kOtherBoardKind);
  addUsageItem(items, kUsageDocumentProduct, document->model);
  addUsageItem(items, kUsageSessionProduct, session->model);
}
}  // namespace

// ---------------------------------------------------------------- retargeting

void AttributeValueRetargeterMap::setRetargeter(int32_t id, const StringValueRetargeter& retargeter) {
  // emplace does not overwrite: the retargeter set first for an id stays, and a later one for the
  // same id is dropped.
  _retargeters.emplace(id, retargeter);
}

const AttributeValueRetargeterInterface<std::string>& AttributeValueRetargeterMap::getRetargeter(int32_t id) const {
  auto found = _retargeters.find(id);
  // An entry holding a null retargeter is treated like a missing one, and both fall back to the
  // identity. The reference returned is therefore usable in every case, but must not outlive what
  // it refers to in this map.
  if (found != _retargeters.end() && found->second) return *found->second;
  return _identity;
}

// Names that the comparison finds equal are ordered neither way, so a container sorted by this
// treats two spellings that differ only in case as one key.
bool CaselessLess::operator()(const std::string& a, const std::string& b) const {
  return utf8CaseInsensitiveCompare(a.data(), a.data() + a.size(), b.data(), b.data() + b.size()) < 0;
}

void RetargetingMaps::listEngineRetargets(AliasList& documentAliases, AliasList& sessionAliases) const {
  // Without device pairs both lists stay as the caller gathered them. With pairs they are replaced
  // together, so that position i in one list belongs to position i in the other.
  if (devices.empty()) return;
  documentAliases.clear();
  sessionAliases.clear();
  for (const auto& [documentName, sessionName] : devices) {
    documentAliases.push_back(documentName);
    sessionAliases.push_back(sessionName);
  }
}

// The maps come back empty on either way out, so channel names pass through unchanged and
// listEngineRetargets leaves the alias lists alone.
RetargetingMaps buildChannelRetargetingMaps(const std::string& documentChannels, const std::string& sessionChannels,
                                            const AliasList&, const AliasList&) {
  RetargetingMaps maps;
  // Channel lists are never split here: sessions are created without one.
  if (documentChannels.empty() || sessionChannels.empty()) return maps;
  return maps;
}

// ---------------------------------------------------------------- string parser

JSONStringParser::JSONStringParser(const std::string& schemaText) : _schemaText(schemaText) {
  // Parsed from the member copy, so the caller's string is not needed once the constructor is
  // done.
  _schemaJson.Parse(_schemaText.c_str());
  if (_schemaJson.HasParseError()) {
    raise(kErrInternalSoftware, {kStringParserUnit, 165},
          [](tElaborationWriter& items) { addCommentItem(items, "Invalid schema text."); });
  }
  // The null argument means that no provider resolves references to other schema documents. The
  // schema takes its memory from _schemaPool, which must therefore outlive _schema.
  firstUnderForkLock(gSchemaBuilt,
                     [&] { _schema = std::make_unique<json::SchemaDocument>(_schemaJson, nullptr, &_schemaPool); });
}

JSONStringParser::~JSONStringParser() = default;

ParsedDocument JSONStringParser::parse(const char* text) {
  auto invalid = [](tElaborationWriter& items) { addCommentItem(items, kInvalidJsonComment); };
  // Checked before the std::string is made, since constructing one from a null pointer is
  // undefined.
  if (text == nullptr) raise(kErrNullPtr, {kStringParserUnit, 175}, invalid);
  return parse(std::string(text));
}

ParsedDocument JSONStringParser::parse(std::string&& text) {
  auto invalid = [](tElaborationWriter& items) { addCommentItem(items, kInvalidJsonComment); };
  // The document's strings stay in the text it holds.
  struct Parsed {
    std::string text;
    json::Document document;
  };
  auto parsed = boost::make_shared<Parsed>();
  // The text must reach its final place before parsing, because the document's strings will point
  // into this buffer. Moving the string afterwards could leave them dangling, above all a short
  // one stored inside the string object.
  parsed->text = std::move(text);
  // The aliasing constructor points at the document but shares ownership of the whole Parsed, so a
  // holder of the document also keeps the text alive.
  ParsedDocument document(parsed, &parsed->document);
  ParseOutcome outcome = ParseOutcome::kMalformed;
  std::string schemaPointer;
  std::string keyword;
  std::string documentPointer;
  // Nothing is raised for a bad document inside the step. It returns normally, so the first use
  // counts as done and the lock is released before an error is built.
  firstUnderForkLock(gDocumentValidated, [&] {
    json::SchemaValidator validator(*_schema);
    outcome = parseInPlace(parsed->text.data(), parsed->document, &validator);
    if (outcome != ParseOutcome::kInvalid) return;
    // The validator ends with this step, so what it found is copied into strings that the raise
    // below can still use.
    schemaPointer = stringify(validator.GetInvalidSchemaPointer());
    keyword = validator.GetInvalidSchemaKeyword();
    documentPointer = stringify(validator.GetInvalidDocumentPointer());
  });
  if (outcome == ParseOutcome::kMalformed) raise(kErrCorruptedFormat, {kStringParserUnit, 191}, invalid);
  if (outcome == ParseOutcome::kInvalid) {
    raise(kErrInvalidSchema, {kStringParserUnit, 196}, [&](tElaborationWriter& items) {
      addUsageItem(items, kUsageSchemaRuleViolation, schemaPointer.c_str());
      addUsageItem(items, kUsageSchemaViolationType, keyword.c_str());
      addUsageItem(items, kUsageSchemaErrorPath, documentPointer.c_str());
    });
  }
  return document;
}

// ---------------------------------------------------------------- document parser

BoundedDecimal readBoundedDecimal(const std::string& text, std::size_t position, uint32_t limit) {
  BoundedDecimal result;
  result.next = position;
  if (position >= text.size() || text[position] < '0' || text[position] > '9') return result;
  if (text[position] == '0') {
    result.next = position + 1;
    // A zero must stand alone: "0.3" gives a valid 0, while "07" is refused because another digit
    // follows.
    result.valid = result.next >= text.size() || text[result.next] < '0' || text[result.next] > '9';
    return result;
  }
  uint32_t value = 0;
  std::size_t i = position;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + static_cast<uint32_t>(text[i] - '0');
    // Tested after every digit, so value never exceeds limit before it is multiplied again. With
    // limit 255, "256" goes 2, 25, 256 and stops there. The limit must be at most 429496728 for
    // the next step to be sure to fit 32 bits; the callers here use at most 16383.
    if (value > limit) {
      result.next = i + 1;
      return result;
    }
  }
  result.value = value;
  result.valid = true;
  result.next = i;
  return result;
}

// Each step moves position on, and && runs them from left to right, so their order is the format.
// "21.3.0f4" passes as 21, 3, 0, the letter f and 4, while "21.16.0f4" stops at 16, which is above
// 15.
bool isValidGeneratorVersion(const std::string& text) {
  std::size_t position = 0;
  auto number = [&](uint32_t limit) {
    BoundedDecimal read = readBoundedDecimal(text, position, limit);
    position = read.next;
    return read.valid;
  };
  auto character = [&](auto accept) {
    if (position >= text.size() || !accept(text[position])) return false;
    ++position;
    return true;
  };
  auto dot = [](char c) { return c == '.'; };
  auto phase = [](char c) { return c == 'a' || c == 'b' || c == 'd' || c == 'f'; };
  return number(255) && character(dot) && number(15) && character(dot) && number(15) && character(phase) &&
         number(16383);
}

void JSONDocumentParser::setValueRetargeter(int32_t id, const StringValueRetargeter& retargeter) {
  _retargeters.setRetargeter(id, retargeter);
}

// Raises on the first check that fails and writes nothing to the session. The checks go from the
// format versions to the session object, the devices and the generator's version, so a document
// with several faults reports the earliest.
RetargetingMaps JSONDocumentParser::runImportChecks(const json::Document& document, AliasList documentAliases,
                                                    AliasList sessionAliases) {
  const char* unit = kDocumentParserUnit;
  const Value& root = requireObject(document, unit, 256, "#");

  int32_t formatVersion = requireInt(root, "formatVersion", unit, 258, "#");
  int32_t oldestCompatible = requireInt(root, "oldestCompatibleFormatVersion", unit, 259, "#");
  if (formatVersion < oldestCompatible) raise(kErrCorruptedFormat, {unit, 260});
  // The document's own format may be newer than the session's, as long as it declares itself
  // readable by it. A document with version 5 and oldest compatible 2 passes for a session at 3,
  // but one with oldest compatible 4 is refused.
  if (_session->formatVersion < oldestCompatible) {
    raise(kErrLibraryOutOfDate, {unit, 262}, [&](tElaborationWriter& items) {
      addUsageItem(items, kUsageOldestCompatibleVersion, _session->oldestCompatibleFormatVersion);
      addUsageItem(items, kUsageExpectedVersion, oldestCompatible);
    });
  }

  const Value& sessionObject = requireObject(requireMember(root, "session", unit, 268, "#"), unit, 268,
                                             "#/session");
  std::string channels = requireString(sessionObject, "channels", unit, 270, "#/session");
  RetargetingMaps maps = buildChannelRetargetingMaps(channels, _session->channels, documentAliases, sessionAliases);

  // Every device must be of the session's product; a document without one
  // names no product at all.
  const Value& devices = requireArray(root, "devices", unit, 275, "#");
  // This must precede front(), which is undefined on an empty list. An empty device array in the
  // document is refused too, since the loop below would otherwise accept it without comparing
  // anything.
  if (devices.Empty() || _session->devices.empty()) raise(kErrIncompatibleModelNumber, {unit, 276});
  const int32_t sessionProduct = _session->devices.front().modelNumber;
  for (rapidjson::SizeType i = 0; i < devices.Size(); ++i) {
    Path pointer("#/devices/", i);
    const Value& device = requireObject(devices[i], unit, 279, pointer);
    const int32_t documentProduct = requireInt(device, "modelNumber", unit, 280, pointer);
    if (documentProduct != sessionProduct) {
      raise(kErrIncompatibleModelNumber, {unit, 281}, [&](tElaborationWriter& items) {
        describeOtherBoardKind(items, documentProduct, sessionProduct);
      });
    }
  }

  const Value& generatedBy = requireObject(requireMember(root, "generatedBy", unit, 285, "#"), unit, 285,
                                           "#/generatedBy");
  std::string version = requireString(generatedBy, "version", unit, 287, "#/generatedBy");
  if (!isValidGeneratorVersion(version)) {
    raise(kErrInvalidVersionFormat, {unit, 289},
          [&](tElaborationWriter& items) { addUsageItem(items, kUsageConfigurationVersion, version.c_str()); });
  }
  return maps;
}

void JSONDocumentParser::parse(const ParsedDocument& document, const EntityParsers& parsers) {
  const char* unit = kDocumentParserUnit;
  AliasList documentAliases;
  const Value& root = requireObject(*document, unit, 298, "#");
  const Value& devices = requireArray(root, "devices", unit, 299, "#");
  for (rapidjson::SizeType i = 0; i < devices.Size(); ++i) {
    Path pointer("#/devices/", i);
    const Value& device = requireObject(devices[i], unit, 302, pointer);
    // A device may lack an alias and then adds nothing to the list, but an alias that is present
    // must be a string.
    if (findMember(device, "alias") != nullptr) {
      documentAliases.push_back(requireString(device, "alias", unit, 304, pointer));
    }
  }
  AliasList sessionAliases;
  for (const DeviceInformation& device : _session->devices) sessionAliases.push_back(device.alias);

  // All checks are finished before any entity parser runs. The alias lists are passed by value, so
  // the originals are still here to be adjusted on the next line.
  RetargetingMaps maps = runImportChecks(*document, documentAliases, sessionAliases);
  maps.listEngineRetargets(documentAliases, sessionAliases);
  for (const auto& parser : parsers) {
    parser->parse(document, maps.channels, &_retargeters, documentAliases.cbegin(), documentAliases.cend(),
                  sessionAliases.cbegin());
  }
}

// ---------------------------------------------------------------- attribute parser

void AttributeJSONParser::parse(const ParsedDocument& document, ChannelMap channels,
                                AttributeValueRetargeterMap* retargeters,
                                AliasList::const_iterator documentAliasesBegin,
                                AliasList::const_iterator documentAliasesEnd,
                                AliasList::const_iterator sessionAliasesBegin) {
  const char* unit = kAttributeParserUnit;
  const Value& root = requireObject(*document, unit, 326, "#");
  const Value& attributes = requireArray(root, "attributes", unit, 327, "#");
  // Collects the elements of this document. The element count is known beforehand and passed in.
  AttributeImport import(*_information, attributes.Size());
  for (rapidjson::SizeType i = 0; i < attributes.Size(); ++i) {
    Path pointer("#/attributes/", i);
    const Value& element = requireObject(attributes[i], unit, 331, pointer);
    ElementMembers members(element);

    // Any 32-bit pattern, written signed or unsigned.
    if (members.id == nullptr) refuse(unit, 335, pointer, "id");
    const Value& idValue = *members.id;
    int32_t id = 0;
    if (idValue.IsInt()) {
      id = idValue.GetInt();
    } else if (idValue.IsUint()) {
      // The cast keeps the 32 bits: 3000000000 becomes -1294967296, the same id an export with
      // signed numbers would show.
      id = static_cast<int32_t>(idValue.GetUint());
    } else {
      // Reached by fractions, by numbers outside 32 bits such as 5000000000, and by values that
      // are not numbers.
      refuse(unit, 343, pointer, "id");
    }
    // The name labels nothing once read: only its kind is checked.
    if (members.name != nullptr && !members.name->IsString()) refuse(unit, 346, pointer, "name");
    if (members.channel == nullptr || !members.channel->IsString()) refuse(unit, 347, pointer, "channel");
    std::string channel(members.channel->GetString(), members.channel->GetStringLength());
    // Translated before the key is made, so both the import and the string retargeter below get
    // the session's channel name. A name without an entry is kept as written.
    auto retargeted = channels.find(channel);
    if (retargeted != channels.end()) channel = retargeted->second;

    AttributeKey key{id, std::move(channel)};
    // The element carries no type of its own that is read here. addElement returns it, so this
    // call must come before the value can be checked.
    int32_t type = import.addElement(key, attributeMemberPlace);

    if (members.value == nullptr) refuse(unit, 355, pointer, "value");
    const Value& value = *members.value;
    // Only the kind of value the export writes for the attribute's type
    // (for a real, any number); anything else, null included, is refused.
    visitType(type, [&](auto* typed) {
      using T = std::remove_pointer_t<decltype(typed)>;
      // The argument is a null pointer that only carries the type and must not be dereferenced.
      // For a ViAddr attribute nothing is read or set, although the element still needs a "value"
      // member.
      if constexpr (!std::is_pointer_v<T>) {
        T read{};
        if (!readDocumentValue(value, read)) refuseValue(unit, 366, pointer, id, import.lastName());
        if constexpr (std::is_same_v<T, std::string>) {
          // Only texts can name a device. Without aliases in the document there is nothing to
          // translate, and the text is kept as read.
          if (documentAliasesBegin != documentAliasesEnd) {
            read = retargeters->getRetargeter(id).retarget(documentAliasesBegin, documentAliasesEnd,
                                                           sessionAliasesBegin, key.channel, read);
          }
        }
        import.setValue(std::move(read));
      }
    });
  }
  import.write(attributeMemberPlace);
}

}  // namespace impexp
