/*
 * Renders a session's configuration as indented JSON and builds the JSON schema that describes
 * such a document. renderBuffer drives the output: it opens the root object, writes the header
 * members from the session, then hands the same WriterHelper to the entity renderers, which add
 * their own members before the root is closed. WriterHelper holds only a borrowed writer, so keys,
 * values and brackets must be issued in document order. The schema side runs separately: it starts
 * from the header schema, takes one part per addSchema call and becomes text in serialize. Only
 * the member names tie the two sides together, so they must agree.
 */
#include "impexp/importexport/documentWriter.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <cmath>
#include <ctime>
#include <stdexcept>

#include "impexp/importexport/errors.h"
#include "qxneutral/utcCalendar.h"

namespace impexp {

namespace {
constexpr char kSchemaUnit[] = "impexp/importexport/JSONSchemaGenerator";
constexpr std::size_t kInitialBufferCapacity = 256;
// RapidJSON cuts a double's decimals after this many places. At 324 even the smallest positive
// double, about 4.9e-324, keeps its digit instead of becoming 0.0.
constexpr int kMaxDecimalPlaces = 324;
constexpr unsigned kIndent = 3;

// Serves both the built-in header schema and the texts given to addSchema, so a malformed entity
// schema is also raised as an internal software error.
void parseConstant(json::Document& document, const char* text) {
  document.Parse(text);
  if (document.HasParseError()) {
    raise(kErrInternalSoftware, {kSchemaUnit, 21},
          [](tElaborationWriter& items) { addCommentItem(items, "Invalid schema text."); });
  }
}
}  // namespace

// ---------------------------------------------------------------- writer

void WriterHelper::put(double value) {
  // With its default flags RapidJSON's Double refuses a non-finite number and writes no value,
  // which would leave the key already written without one.
  if (std::isfinite(value)) {
    _writer->Double(value);
  } else {
    _writer->Null();
  }
}

// The pointer is dereferenced unchecked, so it must not be null; this holds for the other keyed
// writers too. The pointee's type selects the put overload and so the JSON type.
void WriterHelper::writeInt32(const char* key, const int32_t* value) {
  writeKey(key);
  put(*value);
}
void WriterHelper::writeInt64(const char* key, const int64_t* value) {
  writeKey(key);
  put(*value);
}
void WriterHelper::writeUInt32(const char* key, const uint32_t* value) {
  writeKey(key);
  put(*value);
}
void WriterHelper::writeReal64(const char* key, const double* value) {
  writeKey(key);
  put(*value);
}
void WriterHelper::writeString(const char* key, const std::string* value) {
  writeKey(key);
  put(*value);
}
// The uint16_t overload of put writes true for any nonzero value, so 2 comes out as true, not as a
// number.
void WriterHelper::writeBool(const char* key, const uint16_t* value) {
  writeKey(key);
  put(*value);
}

// The array writers emit no key: inside an object, call writeKey first. An empty vector gives [].
void WriterHelper::writeInt32Array(const std::vector<int32_t>& values) {
  startArray();
  for (int32_t v : values) put(v);
  endArray();
}
void WriterHelper::writeInt64Array(const std::vector<int64_t>& values) {
  startArray();
  for (int64_t v : values) put(v);
  endArray();
}
void WriterHelper::writeUInt32Array(const std::vector<uint32_t>& values) {
  startArray();
  for (uint32_t v : values) put(v);
  endArray();
}
// A non-finite element becomes null rather than being dropped, so the later elements keep their
// index.
void WriterHelper::writeReal64Array(const std::vector<double>& values) {
  startArray();
  for (double v : values) put(v);
  endArray();
}
void WriterHelper::writeStringArray(const std::vector<std::string>& values) {
  startArray();
  for (const std::string& v : values) put(v);
  endArray();
}
void WriterHelper::writeBoolArray(const std::vector<uint16_t>& values) {
  startArray();
  // The loop variable must stay uint16_t: as an int32_t it would pick the integer overload and
  // write 1 instead of true.
  for (uint16_t v : values) put(v);
  endArray();
}
void WriterHelper::writeKey(const char* key) { _writer->Key(key); }
void WriterHelper::startObject() { _writer->StartObject(); }
void WriterHelper::endObject() { _writer->EndObject(); }
void WriterHelper::startArray() { _writer->StartArray(); }
void WriterHelper::endArray() { _writer->EndArray(); }

// ---------------------------------------------------------------- renderers

std::string UTCTimeGetter::getTime() {
  std::tm broken{};
  if (!qxneutral::utcCalendar(std::time(nullptr), broken)) {
    throw std::runtime_error("could not convert calendar time to UTC time");
  }
  // std::tm counts years from 1900 and months from 0, while Boost wants calendar numbers: tm_year
  // 124 with tm_mon 0 becomes 2024 and 1.
  boost::posix_time::ptime stamp(
      boost::gregorian::date(static_cast<unsigned short>(broken.tm_year + 1900),
                             static_cast<unsigned short>(broken.tm_mon + 1),
                             static_cast<unsigned short>(broken.tm_mday)),
      boost::posix_time::hours(broken.tm_hour) + boost::posix_time::minutes(broken.tm_min) +
          boost::posix_time::seconds(broken.tm_sec));
  // Boost appends a fraction only when there is one; the stamp is built from whole seconds, so the
  // text ends at the seconds, without a zone mark.
  return boost::posix_time::to_iso_extended_string(stamp);
}

std::string ConfigurationBufferRenderer::render(const EntityRenderers& renderers) {
  json::StringBuffer buffer = renderBuffer(renderers);
  return std::string(buffer.GetString(), buffer.GetSize());
}

json::StringBuffer ConfigurationBufferRenderer::renderBuffer(const EntityRenderers& renderers) {
  json::StringBuffer buffer(nullptr, kInitialBufferCapacity);
  PrettyJsonWriter writer(buffer);
  writer.SetMaxDecimalPlaces(kMaxDecimalPlaces);
  writer.SetIndent(' ', kIndent);
  // The helper borrows the writer, which in turn writes into buffer, so the three are declared in
  // this order and outlive each other's use.
  WriterHelper out(&writer);

  out.startObject();
  out.writeInt32("formatVersion", &_session->formatVersion);
  out.writeInt32("oldestCompatibleFormatVersion", &_session->oldestCompatibleFormatVersion);
  std::string time = _time->getTime();
  out.writeString("timeStamp", &time);

  out.writeKey("session");
  out.startObject();
  out.writeString("resourceName", &_session->resourceName);
  out.writeString("channels", &_session->channels);
  out.writeString("optionString", &_session->optionString);
  out.endObject();

  out.writeKey("generatedBy");
  out.startObject();
  // writeString takes a pointer to a std::string, so the generator constants need named strings to
  // point at.
  const std::string name = kGeneratorName;
  const std::string version = kGeneratorVersion;
  out.writeString("name", &name);
  out.writeString("version", &version);
  out.endObject();

  out.writeKey("devices");
  // The array is written even for a session without devices, because the header schema requires
  // the member.
  out.startArray();
  for (const DeviceInformation& device : _session->devices) {
    out.startObject();
    out.writeString("alias", &device.alias);
    out.writeInt32("modelNumber", &device.modelNumber);
    out.endObject();
  }
  out.endArray();

  // The root object is still open here, so each renderer must write its own key first and close
  // whatever it opens. Members appear in vector order; the pointers are not checked for null.
  for (const auto& renderer : renderers) renderer->render(out);
  out.endObject();
  return buffer;
}

void AttributeJSONRenderer::render(WriterHelper& writer) {
  std::vector<ExportableAttributeInformation::ExportedAttribute> attributes = _information->readExportable();
  writer.writeKey("attributes");
  writer.startArray();
  for (const auto& attribute : attributes) {
    writer.startObject();
    // Ids are written as their unsigned 32-bit pattern, so a stored -1 would appear as 4294967295.
    writer.writeMember("id", static_cast<uint32_t>(attribute.key->id));
    writer.writeMember("name", *attribute.name);
    writer.writeMember("channel", attribute.key->channel);
    // The alternative held by the variant selects the put overload. An empty value or a pointer
    // has no overload, so if constexpr removes the call at compile time and the entry gets no
    // "value" member.
    std::visit(
        [&](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          if constexpr (!std::is_same_v<T, std::monostate> && !std::is_pointer_v<T>) writer.writeMember("value", value);
        },
        attribute.value);
    writer.endObject();
  }
  writer.endArray();
}

// ---------------------------------------------------------------- schema

const char kHeaderSchema[] = R"({
  "type": "object",
  "properties": {
    "formatVersion": {"type": "integer"},
    "oldestCompatibleFormatVersion": {"type": "integer"},
    "timeStamp": {"type": "string"},
    "session": {
      "type": "object",
      "properties": {
        "resourceName": {"type": "string"},
        "channels": {"type": "string"},
        "optionString": {"type": "string"}
      },
      "required": ["channels", "optionString"]
    },
    "generatedBy": {
      "type": "object",
      "properties": {
        "name": {"type": "string"},
        "version": {"type": "string"}
      },
      "required": ["name", "version"]
    },
    "devices": {
      "type": "array",
      "items": {
        "properties": {
          "alias": {"type": "string"},
          "modelNumber": {"type": "integer"}
        },
        "required": ["modelNumber"]
      }
    }
  },
  "required": ["formatVersion", "oldestCompatibleFormatVersion", "timeStamp", "session", "generatedBy", "devices"]
})";

// "value" accepts any JSON type, including the null written for a non-finite double. "name" is
// written by the renderer but not listed, so validation ignores it.
const char kAttributesSchema[] = R"({
  "type": "array",
  "items": {
    "properties": {
      "id": {"type": "integer"},
      "channel": {"type": "string"},
      "value": {}
    },
    "required": ["id", "channel", "value"]
  }
})";

JSONSchemaGenerator::JSONSchemaGenerator() : _schema(new json::Document) {
  parseConstant(*_schema, kHeaderSchema);
}

// Names are not checked for duplicates: adding one twice appends a second member. With required
// set, "attributes" would follow "devices" in the required list.
void JSONSchemaGenerator::addSchema(const std::string& name, const std::string& schemaText, bool required) {
  json::Document::AllocatorType& allocator = _schema->GetAllocator();
  // The part shares the schema's allocator because AddMember moves its nodes instead of copying
  // them; with a pool of its own they would dangle once part is destroyed.
  json::Document part(&allocator);
  parseConstant(part, schemaText.c_str());
  json::Value key(name.c_str(), static_cast<rapidjson::SizeType>(name.size()), allocator);
  (*_schema)["properties"].AddMember(key, part, allocator);
  if (required) {
    // AddMember has moved key away and left it null, so the required list needs a fresh copy of
    // the name.
    json::Value entry(name.c_str(), static_cast<rapidjson::SizeType>(name.size()), allocator);
    (*_schema)["required"].PushBack(entry, allocator);
  }
}

// Writes compact text without changing the schema, so further parts may be added and the result
// serialized again.
std::string JSONSchemaGenerator::serialize() {
  json::StringBuffer buffer;
  json::Writer writer(buffer);
  writer.SetMaxDecimalPlaces(kMaxDecimalPlaces);
  _schema->Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace impexp
