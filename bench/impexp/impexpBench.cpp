// Export of a 300-attribute session against a PrettyWriter writing the same
// bytes from memory, and the buffer import against rapidjson's Reader with a
// prebuilt schema validator; both ratios are reported.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "impexp/importexport/ImporterExporter.h"
#include "impexp/importexport/auxExports.h"
#include "qxivi/engine.h"
#include "ratioReporter.h"

namespace {

// Times both directions on one session that the four benchmarks share. The first benchmark to ask
// for it builds it: attributes are added and set, the aux session is opened on their ids, and one
// export is kept as text beside a compiled schema. The reference writer must reproduce that text,
// and both the import and the validating reader take it as input, so each pair of timings handles
// the same bytes.
constexpr int kAttributes = 300;
constexpr ViAttr kFirstId = 1150000;

// The time stamp is part of the exported text, so it has to be constant: with a running clock
// writeReference could not match the export byte for byte.
class tFixedTime : public impexp::UTCTimeGetterInterface {
 public:
  std::string getTime() override { return "2026-01-02T03:04:05"; }
};

// The type picks the member that counts: 0 the integer, 1 the real, anything else the text. The
// constructor and writeReference must read it alike.
struct tValue {
  int type;
  ViInt32 integer;
  ViReal64 real;
  std::string text;
};

// A session of 300 attributes, every third an integer, a real or a text, all
// set by the user, with its import/export session.
struct tSession {
  tSession() {
    Ivi_SpecificDriverNew("qxDMM", "", &vi);
    for (int i = 0; i < kAttributes; ++i) {
      ViAttr id = kFirstId + i;
      std::string name = "ATTRIBUTE_" + std::to_string(i);
      // For i = 4 this is type 1 with the real 0.4 + 1/3, about 0.7333, so the reals take many
      // digits in the document.
      tValue value{i % 3, -i, i * 0.1 + 1.0 / 3, "text value " + std::to_string(i)};
      if (value.type == 0) {
        Ivi_AddAttributeViInt32(vi, id, name.c_str(), 0, 0, nullptr, nullptr, nullptr);
        Ivi_SetAttributeViInt32(vi, "", id, 0, value.integer);
      } else if (value.type == 1) {
        Ivi_AddAttributeViReal64(vi, id, name.c_str(), 0, 0, nullptr, nullptr, nullptr, 0);
        Ivi_SetAttributeViReal64(vi, "", id, 0, value.real);
      } else {
        Ivi_AddAttributeViString(vi, id, name.c_str(), "", 0, nullptr, nullptr);
        Ivi_SetAttributeViString(vi, "", id, 0, value.text.c_str());
      }
      ids.push_back(static_cast<ViInt32>(id));
      names.push_back(name);
      values.push_back(value);
    }
    // The attributes must exist by now, since their ids are handed over here. The resource name
    // and 28816 appear again in writeReference and must stay the same in both places.
    ok = auxInitialize(vi, 0, "PXI1Slot2", "", 28816, ids.data(), ids.size(), &time) == VI_SUCCESS;
    exported.assign(1 << 20, '\0');
    ok = ok && qxdmmPAL_aux_ExportAttributeConfigurationBuffer(vi, static_cast<ViInt32>(exported.size()),
                                                               exported.data()) == VI_SUCCESS;
    // The buffer began as NULs, so the first one ends the document. Cutting there leaves size()
    // without the terminator, which is why the benchmarks add 1 to it.
    exported.resize(exported.find('\0'));
    impexp::JSONSchemaGenerator generator;
    generator.addSchema("attributes", impexp::kAttributesSchema, true);
    schemaJson.Parse(generator.serialize().c_str());
    schema = std::make_unique<::impexp::json::SchemaDocument>(schemaJson);
  }
  ~tSession() {
    // The aux session goes first, while the engine session it was opened on still exists. Both end
    // before the members ids and time, whose addresses auxInitialize received, are destroyed.
    qxdmmPAL_aux_Close(vi);
    Ivi_Dispose(vi);
  }

  // The same document written from memory.
  std::string writeReference() const {
    ::impexp::json::StringBuffer buffer(nullptr, 256);
    impexp::PrettyJsonWriter writer(buffer);
    writer.SetIndent(' ', 3);
    // Indent, decimal places and the order of the keys below must agree with the exporter, because
    // whole strings are compared.
    writer.SetMaxDecimalPlaces(324);
    writer.StartObject();
    writer.Key("formatVersion");
    writer.Int(1);
    writer.Key("oldestCompatibleFormatVersion");
    writer.Int(1);
    writer.Key("timeStamp");
    writer.String("2026-01-02T03:04:05");
    writer.Key("session");
    writer.StartObject();
    writer.Key("resourceName");
    writer.String("PXI1Slot2");
    writer.Key("channels");
    writer.String("");
    writer.Key("optionString");
    writer.String("");
    writer.EndObject();
    writer.Key("generatedBy");
    writer.StartObject();
    writer.Key("name");
    writer.String(impexp::kGeneratorName);
    writer.Key("version");
    writer.String(impexp::kGeneratorVersion);
    writer.EndObject();
    writer.Key("devices");
    writer.StartArray();
    writer.StartObject();
    writer.Key("alias");
    writer.String("PXI1Slot2");
    writer.Key("modelNumber");
    writer.Int(28816);
    writer.EndObject();
    writer.EndArray();
    writer.Key("attributes");
    writer.StartArray();
    for (int i = 0; i < kAttributes; ++i) {
      writer.StartObject();
      writer.Key("id");
      writer.Uint(static_cast<unsigned>(ids[static_cast<size_t>(i)]));
      writer.Key("name");
      writer.String(names[static_cast<size_t>(i)].c_str());
      writer.Key("channel");
      writer.String("");
      writer.Key("value");
      const tValue& value = values[static_cast<size_t>(i)];
      if (value.type == 0) {
        writer.Int(value.integer);
      } else if (value.type == 1) {
        writer.Double(value.real);
      } else {
        writer.String(value.text.c_str());
      }
      writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
  }

  ViSession vi = 0;
  bool ok = false;
  tFixedTime time;
  std::vector<ViInt32> ids;
  std::vector<std::string> names;
  std::vector<tValue> values;
  std::string exported;
  ::impexp::json::Document schemaJson;
  std::unique_ptr<::impexp::json::SchemaDocument> schema;
};

// Built once, at the first call, which the benchmarks make ahead of their timed loops; destroyed
// after main returns.
tSession& session() {
  static tSession instance;
  return instance;
}

void exportSession(benchmark::State& state) {
  tSession& s = session();
  std::string buffer(s.exported.size() + 1, '\0');
  for (auto _ : state) {
    if (qxdmmPAL_aux_ExportAttributeConfigurationBuffer(s.vi, static_cast<ViInt32>(buffer.size()), buffer.data()) !=
        VI_SUCCESS) {
      state.SkipWithError("export failed");
    }
  }
}

void writeFromMemory(benchmark::State& state) {
  tSession& s = session();
  // The comparison runs ahead of the timing. When it fails, the loop below makes no iteration and
  // the benchmark reports an error instead of a time.
  if (!s.ok || s.writeReference() != s.exported) state.SkipWithError("the reference writes other bytes");
  for (auto _ : state) benchmark::DoNotOptimize(s.writeReference());
}

void importSession(benchmark::State& state) {
  tSession& s = session();
  for (auto _ : state) {
    if (qxdmmPAL_aux_ImportAttributeConfigurationBuffer(s.vi, static_cast<ViInt32>(s.exported.size() + 1),
                                                        s.exported.c_str()) != VI_SUCCESS) {
      state.SkipWithError("import failed");
    }
  }
}

// The validator is the reader's handler, so the text is checked as it is parsed and no document is
// built. It holds the state of one pass, hence a new one in each iteration, while the compiled
// schema is reused.
void readWithSchema(benchmark::State& state) {
  tSession& s = session();
  for (auto _ : state) {
    ::impexp::json::SchemaValidator validator(*s.schema);
    ::impexp::json::Reader reader;
    rapidjson::StringStream stream(s.exported.c_str());
    if (reader.Parse(stream, validator).IsError() || !validator.IsValid()) state.SkipWithError("invalid");
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("impexp_export_300", exportSession);
  benchmark::RegisterBenchmark("prettywriter_300", writeFromMemory);
  benchmark::RegisterBenchmark("impexp_import_300", importSession);
  benchmark::RegisterBenchmark("reader_schema_300", readWithSchema);
  benchmark::Initialize(&argc, argv);
  qxbench::RatioReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The goals are reported beside the ratios, never asserted.
  reporter.printRatio("impexp_export_300", "prettywriter_300");
  std::printf("goal impexp_export_300 / prettywriter_300 <= 2.00\n");
  reporter.printRatio("impexp_import_300", "reader_schema_300");
  std::printf("goal impexp_import_300 / reader_schema_300 <= 1.50\n");
  benchmark::Shutdown();
  // The exit code is 0 even when a benchmark reported an error.
  return 0;
}
