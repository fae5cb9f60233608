#pragma once
// The configuration document's writer: the typed key/value writer, the
// document and attribute renderers, the time stamp and the schema.

#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "impexp/importexport/SessionInformation.h"
#include "impexp/importexport/attributeModel.h"
#include "impexp/parser/rapidjson.h"

namespace impexp {

using PrettyJsonWriter = json::PrettyWriter;

class WriterHelper : private boost::noncopyable {
 public:
  explicit WriterHelper(PrettyJsonWriter* writer) : _writer(writer) {}
  virtual ~WriterHelper() = default;

  virtual void writeInt32(const char* key, const int32_t* value);
  virtual void writeInt64(const char* key, const int64_t* value);
  virtual void writeUInt32(const char* key, const uint32_t* value);
  // NaN and the infinities have no JSON number: null.
  virtual void writeReal64(const char* key, const double* value);
  virtual void writeString(const char* key, const std::string* value);
  virtual void writeBool(const char* key, const uint16_t* value);
  virtual void writeInt32Array(const std::vector<int32_t>& values);
  virtual void writeInt64Array(const std::vector<int64_t>& values);
  virtual void writeUInt32Array(const std::vector<uint32_t>& values);
  virtual void writeReal64Array(const std::vector<double>& values);
  virtual void writeStringArray(const std::vector<std::string>& values);
  virtual void writeBoolArray(const std::vector<uint16_t>& values);
  virtual void writeKey(const char* key);
  virtual void startObject();
  virtual void endObject();
  virtual void startArray();
  virtual void endArray();

  // A member whose key is a literal, with a value of one of the types above,
  // written as the virtual writers write it; inline, so the key's text is
  // known where it is written.
  template <std::size_t N, class T>
  void writeMember(const char (&key)[N], const T& value) {
    _writer->Key(key, N - 1);
    put(value);
  }

 private:
  void put(int32_t value) { _writer->Int(value); }
  void put(int64_t value) { _writer->Int64(value); }
  void put(uint32_t value) { _writer->Uint(value); }
  void put(double value);
  // Up to the first NUL.
  void put(const std::string& value) { _writer->String(value.c_str()); }
  void put(uint16_t value) { _writer->Bool(value != 0); }

  PrettyJsonWriter* _writer;
};

class ExportableConfigurationEntityRendererInterface {
 public:
  virtual ~ExportableConfigurationEntityRendererInterface() = default;
  virtual void render(WriterHelper& writer) = 0;
};

using EntityRenderers = std::vector<boost::shared_ptr<ExportableConfigurationEntityRendererInterface>>;

class UTCTimeGetterInterface {
 public:
  virtual ~UTCTimeGetterInterface() = default;
  virtual std::string getTime() = 0;
};

// The current UTC time as YYYY-MM-DDTHH:MM:SS.
class UTCTimeGetter : public UTCTimeGetterInterface, private boost::noncopyable {
 public:
  std::string getTime() override;
};

class ConfigurationBufferRendererInterface {
 public:
  virtual ~ConfigurationBufferRendererInterface() = default;
  virtual std::string render(const EntityRenderers& renderers) = 0;
  // The same text in the buffer it was written into.
  virtual json::StringBuffer renderBuffer(const EntityRenderers& renderers) = 0;
};

class ConfigurationBufferRenderer : public ConfigurationBufferRendererInterface, private boost::noncopyable {
 public:
  ConfigurationBufferRenderer(const SessionInformation* session, UTCTimeGetterInterface* time)
      : _session(session), _time(time) {}
  std::string render(const EntityRenderers& renderers) override;
  json::StringBuffer renderBuffer(const EntityRenderers& renderers) override;

 private:
  const SessionInformation* _session;
  UTCTimeGetterInterface* _time;
};

// Writes "attributes" from the session's exportable attributes that the
// user set (readExportable), read first, then written in one run.
class AttributeJSONRenderer : public ExportableConfigurationEntityRendererInterface, private boost::noncopyable {
 public:
  explicit AttributeJSONRenderer(const ExportableAttributeInformation* information) : _information(information) {}
  void render(WriterHelper& writer) override;

 private:
  const ExportableAttributeInformation* _information;
};

class SchemaGeneratorInterface {
 public:
  virtual ~SchemaGeneratorInterface() = default;
  virtual void addSchema(const std::string& name, const std::string& schemaText, bool required) = 0;
  virtual std::string serialize() = 0;
};

// The validation schema: the header schema with each entity's schema added.
class JSONSchemaGenerator : public SchemaGeneratorInterface, private boost::noncopyable {
 public:
  JSONSchemaGenerator();
  void addSchema(const std::string& name, const std::string& schemaText, bool required) override;
  std::string serialize() override;

 private:
  boost::shared_ptr<json::Document> _schema;
};

extern const char kHeaderSchema[];
extern const char kAttributesSchema[];

}  // namespace impexp
