// The importer/exporter and the saver/restorer through the exports: the
// buffer protocol, round trips, save and restore, and the sessions' life.
#include <gtest/gtest.h>

#include <cstring>

#include "impexpTestSupport.h"

namespace {

using namespace qxtest::impexp;

// The unit expected in failures of argument checks and of a restore without a snapshot.
constexpr char kImporterExporterUnit[] = "impexp/importexport/ImporterExporter";
constexpr ViStatus kInvalidSession = static_cast<ViStatus>(0xBFFA1190u);

using ImporterExporter = ImpexpTest;

TEST_F(ImporterExporter, BufferProtocol) {
  engine.setAll();
  // Size 0 asks for the needed size, returned as a positive status that counts the terminating
  // zero byte.
  ViStatus needed = qxdmmPAL_aux_ExportAttributeConfigurationBuffer(engine.vi, 0, nullptr);
  ASSERT_GT(needed, 1);
  // Ten bytes more than needed, all '#', so that a write during a refused call or past the end of
  // the document shows up as a changed byte.
  std::string sentinel(static_cast<size_t>(needed) + 10, '#');
  std::string buffer = sentinel;
  // Size 0 stays a query even with a usable buffer, and nothing is written to it.
  EXPECT_EQ(qxdmmPAL_aux_ExportAttributeConfigurationBuffer(engine.vi, 0, buffer.data()), needed);
  EXPECT_EQ(buffer, sentinel);

  // One byte short is refused outright, not answered with a truncated text. The failure carries
  // both the size given and the smallest that would do, so a caller can correct it.
  expectFailure(failureOf([&] { importerExporter().exportToBuffer(needed - 1, buffer.data()); }),
                ::impexp::kErrBufferTooSmall, kImporterExporterUnit,
                {usageInt32("kUsageTypeInvalidValue", needed - 1),
                 usageUint64("kUsageTypeMinValue", static_cast<uint64_t>(needed))});
  // The same call through the C function, where only the code comes back; the buffer must still
  // hold nothing but '#' after both attempts.
  EXPECT_EQ(qxdmmPAL_aux_ExportAttributeConfigurationBuffer(engine.vi, needed - 1, buffer.data()),
            ::impexp::kErrBufferTooSmall.code);
  EXPECT_EQ(buffer, sentinel);
  // The size is wrong while the buffer is usable, so the failure names the size. In the next check
  // it is the other way round and the buffer is named.
  expectFailure(failureOf([&] { importerExporter().exportToBuffer(-1, buffer.data()); }), ::impexp::kErrInvalidValue,
                kImporterExporterUnit, {usageText("kUsageTypeParameterName", "size")});
  expectFailure(failureOf([&] { importerExporter().exportToBuffer(5, nullptr); }), ::impexp::kErrInvalidValue,
                kImporterExporterUnit, {usageText("kUsageTypeParameterName", "configuration")});

  EXPECT_EQ(qxdmmPAL_aux_ExportAttributeConfigurationBuffer(engine.vi, needed + 10, buffer.data()), VI_SUCCESS);
  // The terminator is the last of the needed bytes, at index needed - 1. Everything from index
  // needed on keeps its '#', so the spare room is neither filled nor cleared.
  EXPECT_EQ(buffer[static_cast<size_t>(needed) - 1], '\0');
  EXPECT_EQ(std::strlen(buffer.c_str()), static_cast<size_t>(needed) - 1);
  EXPECT_EQ(buffer.substr(static_cast<size_t>(needed)), std::string(10, '#'));

  // Import: the needed size, one short of the text, and 0.
  EXPECT_EQ(qxdmmPAL_aux_ImportAttributeConfigurationBuffer(engine.vi, needed, buffer.data()), VI_SUCCESS);
  // Leaving out the terminator is allowed, as needed - 1 bytes still hold the complete text.
  EXPECT_EQ(qxdmmPAL_aux_ImportAttributeConfigurationBuffer(engine.vi, needed - 1, buffer.data()), VI_SUCCESS);
  // Two bytes short loses the closing brace as well, so the text is no longer a complete JSON
  // object.
  EXPECT_EQ(qxdmmPAL_aux_ImportAttributeConfigurationBuffer(engine.vi, needed - 2, buffer.data()),
            ::impexp::kErrCorruptedFormat.code);
  // Unlike in an export, size 0 is no query here: it means an empty text, which is not a document.
  EXPECT_EQ(qxdmmPAL_aux_ImportAttributeConfigurationBuffer(engine.vi, 0, buffer.data()),
            ::impexp::kErrCorruptedFormat.code);
  // Both arguments are bad, and the failure names the size. The null pointer is reported only once
  // the size is acceptable, as the next check shows.
  expectFailure(failureOf([&] { importerExporter().importFromBuffer(-1, nullptr); }), ::impexp::kErrInvalidValue,
                kImporterExporterUnit, {usageText("kUsageTypeParameterName", "size")});
  expectFailure(failureOf([&] { importerExporter().importFromBuffer(3, nullptr); }), ::impexp::kErrInvalidValue,
                kImporterExporterUnit, {usageText("kUsageTypeParameterName", "configuration")});
}

TEST_F(ImporterExporter, ExportImportExportGivesTheSameBytes) {
  engine.setAll();
  std::string first = exportText();
  // Each of these attributes is moved away from its exported value; otherwise an import that wrote
  // nothing would pass the checks below.
  ASSERT_EQ(Ivi_SetAttributeViInt32(engine.vi, "", kInt32Id, 0, 100), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViReal64(engine.vi, "", kReal64Id, 0, 1.0 / 3), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViString(engine.vi, "", kStringId, 0, "other"), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViBoolean(engine.vi, "", kBooleanId, 0, 0), VI_SUCCESS);
  EXPECT_EQ(importText(first), VI_SUCCESS);
  EXPECT_EQ(engine.getInt32(kInt32Id), kInt32Value);
  EXPECT_EQ(engine.getReal64(), kReal64Value);
  EXPECT_EQ(engine.getString(), kStringValue);
  // true imports as 1.
  EXPECT_EQ(engine.getBoolean(), 1);
  // The fixture's time stamp is fixed, so even that part of the two documents must agree.
  EXPECT_EQ(exportText(), first);
}

TEST_F(ImporterExporter, RealsSurviveSaveAndRestoreExactly) {
  // Values like 1.0 / 3 need up to 17 significant digits to come back from decimal text as the
  // same double; fewer would shift the last bits.
  for (double value : {1.0 / 3, 1.0 / 600, 0.91872198684135509, 2083.0322947900847}) {
    ASSERT_EQ(Ivi_SetAttributeViReal64(engine.vi, "", kReal64Id, 0, value), VI_SUCCESS);
    ASSERT_EQ(qxdmmPAL_aux_SaveAttributes(engine.vi), VI_SUCCESS);
    // The 0.5 in between makes sure the value read afterwards came from the snapshot.
    ASSERT_EQ(Ivi_SetAttributeViReal64(engine.vi, "", kReal64Id, 0, 0.5), VI_SUCCESS);
    ASSERT_EQ(qxdmmPAL_aux_RestoreAttributes(engine.vi), VI_SUCCESS);
    double read = engine.getReal64();
    // Compared byte by byte, so the restored value must have the very bits that were saved.
    EXPECT_EQ(std::memcmp(&read, &value, sizeof read), 0) << value;
  }
}

TEST_F(ImporterExporter, ADuplicatedDocumentIdWritesItsLastValueTwice) {
  tDocument document;
  // The same id first with 1, then with 2. The import writes once for each element, but the value
  // 1 never reaches the engine: both writes carry 2.
  document.attributes = "[" + element(kInt32Id, "1") + ", " + element(kInt32Id, "2") + "]";
  ASSERT_EQ(importText(document.text()), VI_SUCCESS);
  EXPECT_EQ(engine.recorder.events,
            (std::vector<std::string>{"check 2", "write 2 stored 2", "check 2", "write 2 stored 2"}));
}

// Every place of an attribute named more than once writes the value the
// document gave it last, in document order; a null in any place refuses the
// document before anything is written.
TEST_F(ImporterExporter, EveryPlaceOfARepeatedAttributeWritesItsLastValue) {
  // In the first row the elements are 0.25, the integer 3, then 0.75. The engine sees 0.75, then
  // 3, then 0.75 again, so the first place already has the last value and the order of places is
  // kept. The null rows expect no events and the 1.5 set beforehand.
  const struct {
    const char* first;
    const char* second;
    std::vector<std::string> events;
    double stored;
    ViStatus result = VI_SUCCESS;
  } cases[] = {
      {.first = "0.25", .second = "0.75",
       .events = {"write 0.75", "check 3", "write 3 stored 3", "write 0.75"}, .stored = 0.75},
      {.first = "0.25", .second = "null", .events = {}, .stored = 1.5, .result = ::impexp::kErrCorruptedFormat.code},
      {.first = "null", .second = "0.75", .events = {}, .stored = 1.5, .result = ::impexp::kErrCorruptedFormat.code},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + ", " + c.second);
    // A starting value that no row's document contains, so a refused import can be recognised by
    // finding it again.
    ASSERT_EQ(Ivi_SetAttributeViReal64(engine.vi, "", kReal64Id, 0, 1.5), VI_SUCCESS);
    // Setting the starting value is itself recorded, so the list is emptied before the import.
    engine.recorder.events.clear();
    tDocument document;
    // The integer element sits between the two places of the real, which makes the order of the
    // writes visible in the events.
    document.attributes = "[" + element(kReal64Id, c.first) + ", " + element(kInt32Id, "3") + ", " +
                          element(kReal64Id, c.second) + "]";
    ASSERT_EQ(importText(document.text()), c.result);
    EXPECT_EQ(engine.recorder.events, c.events);
    EXPECT_EQ(engine.getReal64(), c.stored);
  }
}

// An element whose attribute the driver does not list is refused before
// anything is set, with the element's place, the id and, where the session
// knows the attribute, its name and why it is not taken: the code a user's
// set of it gets when it is read-only to users, else the code of an
// attribute the import does not take, with the reason when a user may set it.
TEST_F(ImporterExporter, AnUnlistedAttributeIsRefusedWithItsPlaceNameAndReason) {
  // These attributes are added to the engine session after the library session was initialized, so
  // the engine knows them while the library's list of ids does not. The flags alone decide which
  // code each one gets.
  const struct {
    ViAttr id;
    const char* name;
    ViInt32 flags;
  } added[] = {
      {1150101, "FREE_ATTR", 0},
      {1150102, "USER_READ_ONLY_ATTR", IVI_VAL_NOT_USER_WRITABLE},
      {1150103, "READ_ONLY_ATTR", IVI_VAL_NOT_WRITABLE},
      {1150104, "HIDDEN_ATTR", IVI_VAL_NOT_USER_READABLE | IVI_VAL_NOT_USER_WRITABLE},
      {1150105, "UNSUPPORTED_ATTR", IVI_VAL_NOT_SUPPORTED},
  };
  for (const auto& attribute : added) {
    ASSERT_EQ(
        Ivi_AddAttributeViInt32(engine.vi, attribute.id, attribute.name, 0, attribute.flags, nullptr, nullptr, nullptr),
        VI_SUCCESS);
  }
  // Places count from 0, so index 1 is the second element, the one under test. A wrong channel is
  // reported at the element's channel instead of its id.
  const std::string idPlace = usageText("impexp_kUsageTypeSchemaErrorPath", "#/attributes/1/id");
  // Expected only for FREE_ATTR: a user may set that attribute, so "not found" alone would
  // mislead, and the item adds that configurations do not hold it.
  const std::string notInConfigurations = R"({"type":"elaboration","usage":"kImpexpAttributeNotInConfigurations"})";
  const struct {
    const char* kind;
    std::string element;
    ::impexp::ErrorConstant code;
    // What the failure carries depends on how far the lookup got. For id 999 there is no name to
    // report, while a known id adds its name, and a listed id on channel "0" adds the channel as
    // well.
    std::vector<std::string> items;
  } cases[] = {
      {.kind = "an id the session does not have",
       .element = element(999, "2"),
       .code = ::impexp::kErrAttributeNotFound,
       .items = {idPlace, usageUint32("kUsageTypeAttributeId", 999)}},
      {.kind = "a listed id on a channel it is not listed for",
       .element = element(kInt32Id, "2", "0"),
       .code = ::impexp::kErrInvalidChannel,
       .items = {usageText("impexp_kUsageTypeSchemaErrorPath", "#/attributes/1/channel"),
                 usageUint32("kUsageTypeAttributeId", kInt32Id), usageText("kUsageTypeChannelName", "0"),
                 usageText("kUsageTypeAttributeName", "INT32_ATTR")}},
      {.kind = "an attribute a user may set",
       .element = element(1150101, "2"),
       .code = ::impexp::kErrAttributeNotFound,
       .items = {notInConfigurations, idPlace, usageUint32("kUsageTypeAttributeId", 1150101),
                 usageText("kUsageTypeAttributeName", "FREE_ATTR")}},
      {.kind = "an attribute read-only to users",
       .element = element(1150102, "2"),
       .code = ::impexp::kErrAttributeNotWritable,
       .items = {idPlace, usageUint32("kUsageTypeAttributeId", 1150102),
                 usageText("kUsageTypeAttributeName", "USER_READ_ONLY_ATTR")}},
      {.kind = "a read-only attribute",
       .element = element(1150103, "2"),
       .code = ::impexp::kErrAttributeNotWritable,
       .items = {idPlace, usageUint32("kUsageTypeAttributeId", 1150103),
                 usageText("kUsageTypeAttributeName", "READ_ONLY_ATTR")}},
      {.kind = "an attribute hidden from users",
       .element = element(1150104, "2"),
       .code = ::impexp::kErrAttributeNotWritable,
       .items = {idPlace, usageUint32("kUsageTypeAttributeId", 1150104),
                 usageText("kUsageTypeAttributeName", "HIDDEN_ATTR")}},
      {.kind = "an attribute flagged not supported",
       .element = element(1150105, "2"),
       .code = ::impexp::kErrAttributeNotFound,
       .items = {idPlace, usageUint32("kUsageTypeAttributeId", 1150105),
                 usageText("kUsageTypeAttributeName", "UNSUPPORTED_ATTR")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    tDocument document;
    // The first element is valid and would write 1. An import that checked and wrote element by
    // element would have set it before reaching the bad one.
    document.attributes = "[" + element(kInt32Id, "1") + ", " + c.element + "]";
    const std::string text = document.text();
    // The direct call shows unit and items; the import through the C function below repeats it for
    // the status a caller gets.
    expectFailure(
        failureOf([&] { importerExporter().importFromBuffer(static_cast<int32_t>(text.size()), text.c_str()); }),
        c.code, "impexp/importexport/ExportableAttributeInformation", c.items);
    EXPECT_EQ(importText(text), c.code.code);
    EXPECT_TRUE(engine.recorder.events.empty());
    // The attribute still has the value from before both imports, not the 1 of the valid first
    // element.
    EXPECT_EQ(engine.getInt32(kInt32Id), 7);
  }
}

TEST_F(ImporterExporter, SaveAndRestore) {
  // Before any save there is no document, and the failure says so.
  expectFailure(failureOf([&] { auxLookupSession(engine.vi)->getSaverRestorer().restore(); }), ::impexp::kErrCorruptedFormat,
                kImporterExporterUnit, {R"({"type":"elaboration","usage":"kImpexpNothingSaved"})"});
  // Through the C function the same failure is seen only as the general code for a corrupted
  // document.
  EXPECT_EQ(qxdmmPAL_aux_RestoreAttributes(engine.vi), ::impexp::kErrCorruptedFormat.code);
  engine.setAll();
  ASSERT_EQ(qxdmmPAL_aux_SaveAttributes(engine.vi), VI_SUCCESS);
  // Two rounds, because a restore must not use up the snapshot: 50 and then 51 are both replaced
  // by the saved value.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(Ivi_SetAttributeViInt32(engine.vi, "", kInt32Id, 0, 50 + round), VI_SUCCESS);
    EXPECT_EQ(qxdmmPAL_aux_RestoreAttributes(engine.vi), VI_SUCCESS);
    EXPECT_EQ(engine.getInt32(kInt32Id), kInt32Value);
  }
  // A save whose rendering fails keeps the snapshot.
  ASSERT_EQ(Ivi_SetAttrReadCallbackViString(engine.vi, kStringId, ivitest::recordReadString), VI_SUCCESS);
  // Reading the string attribute now fails, so the save breaks off while rendering and returns the
  // callback's own status.
  engine.recorder.scripts[kStringId].read = static_cast<ViStatus>(0xBFFA4013u);
  ASSERT_EQ(Ivi_SetAttributeViInt32(engine.vi, "", kInt32Id, 0, 60), VI_SUCCESS);
  EXPECT_EQ(qxdmmPAL_aux_SaveAttributes(engine.vi), static_cast<ViStatus>(0xBFFA4013u));
  // The script is taken back so that the restore below does not run into the same failure.
  engine.recorder.scripts[kStringId].read = 0;
  EXPECT_EQ(qxdmmPAL_aux_RestoreAttributes(engine.vi), VI_SUCCESS);
  // Had the failed save touched the snapshot, this would give 60 or the restore would have failed.
  EXPECT_EQ(engine.getInt32(kInt32Id), kInt32Value);
}

// Returns the recorded text for a session, or for VI_NULL the one kept without a session, and
// hands back the primary code through the pointer. Both start out empty, so a result left unfilled
// reads as no error.
std::string errorInfoOf(ViSession vi, ViStatus* primary) {
  ViStatus secondary = 0;
  ViChar text[4096] = "";
  *primary = 0;
  Ivi_GetErrorInfo(vi, primary, &secondary, text);
  return text;
}

TEST_F(ImporterExporter, Lifecycle) {
  engine.setAll();
  ASSERT_EQ(qxdmmPAL_aux_SaveAttributes(engine.vi), VI_SUCCESS);
  // A second Initialize keeps the first session and its snapshot.
  ASSERT_EQ(initialize(), VI_SUCCESS);
  // A replaced session would have had an empty snapshot, and this restore would fail as it does
  // after the close further down.
  EXPECT_EQ(qxdmmPAL_aux_RestoreAttributes(engine.vi), VI_SUCCESS);

  // A failure under the lock is recorded for the session.
  ViStatus primary = 0;
  // A size of -1 is refused after the session was found, so the error belongs to engine.vi and can
  // be read from it.
  EXPECT_EQ(qxdmmPAL_aux_ExportAttributeConfigurationBuffer(engine.vi, -1, nullptr), ::impexp::kErrInvalidValue.code);
  EXPECT_FALSE(errorInfoOf(engine.vi, &primary).empty());
  EXPECT_EQ(primary, ::impexp::kErrInvalidValue.code);

  ASSERT_EQ(qxdmmPAL_aux_Close(engine.vi), VI_SUCCESS);
  // Only the library's session is gone. The engine session is still open, which is why the error
  // can still be read from it.
  EXPECT_EQ(qxdmmPAL_aux_SaveAttributes(engine.vi), kInvalidSession);
  EXPECT_EQ(errorInfoOf(engine.vi, &primary).empty(), false);
  EXPECT_EQ(primary, kInvalidSession);
  EXPECT_EQ(qxdmmPAL_aux_ExportAttributeConfigurationFile(engine.vi, "x"), kInvalidSession);
  // Closing twice is an error like any other use after the close.
  EXPECT_EQ(qxdmmPAL_aux_Close(engine.vi), kInvalidSession);
  // The refusal can also be read with VI_NULL, where errors without a session of the library are
  // kept.
  errorInfoOf(VI_NULL, &primary);
  EXPECT_EQ(primary, kInvalidSession);

  // Initialize after Close: a fresh session with an empty snapshot.
  ASSERT_EQ(initialize(), VI_SUCCESS);
  // The snapshot saved before the close is not taken over, so the new session answers as one that
  // never saved.
  EXPECT_EQ(qxdmmPAL_aux_RestoreAttributes(engine.vi), ::impexp::kErrCorruptedFormat.code);
  ASSERT_EQ(qxdmmPAL_aux_Close(engine.vi), VI_SUCCESS);

  // No ids: count 0 whatever the pointer.
  ASSERT_EQ(qxdmmPAL_aux_Initialize(engine.vi, 0, "r", "", kModelNumber, nullptr, 0), VI_SUCCESS);
  std::string text = exportText();
  // With no ids there is nothing to export, and the array closes on its own line just as when no
  // attribute was set.
  EXPECT_TRUE(text.size() > 18 && text.substr(text.size() - 18) == "\"attributes\": []\n}") << text;
  ASSERT_EQ(qxdmmPAL_aux_Close(engine.vi), VI_SUCCESS);

  // Refused Initializes register nothing and are recorded without a session.
  ViInt32 ids[] = {kInt32Id, 4242};
  const struct {
    const char* resourceName;
    const char* optionString;
    const ViInt32* ids;
    size_t count;
    ViStatus result;
  } refused[] = {
      {"r", "", ids, 2, IVI_ERROR_INVALID_ATTRIBUTE},
      {"r", "", nullptr, 1, ::impexp::kErrNullPtrForCApi.code},
      {nullptr, "", ids, 1, ::impexp::kErrNullPtrForCApi.code},
      {"r", nullptr, ids, 1, ::impexp::kErrNullPtrForCApi.code},
  };
  for (const auto& c : refused) {
    // The save at the end of each row also fails, so without this the next row could read an older
    // error as its own.
    ASSERT_EQ(Ivi_ClearErrorInfo(VI_NULL), VI_SUCCESS);
    EXPECT_EQ(qxdmmPAL_aux_Initialize(engine.vi, 0, c.resourceName, c.optionString, kModelNumber, c.ids, c.count),
              c.result);
    EXPECT_FALSE(errorInfoOf(VI_NULL, &primary).empty());
    EXPECT_EQ(primary, c.result);
    // The library's session was closed above, so a valid answer here could only come from an
    // Initialize that registered a session although it failed.
    EXPECT_EQ(qxdmmPAL_aux_SaveAttributes(engine.vi), kInvalidSession);
  }

  // A session the engine does not know: the lock fails, recorded without a session.
  ASSERT_EQ(Ivi_ClearErrorInfo(VI_NULL), VI_SUCCESS);
  // There is no engine session to hold the error, so VI_NULL is the only place to look for it.
  EXPECT_EQ(qxdmmPAL_aux_SaveAttributes(987654), kInvalidSession);
  errorInfoOf(VI_NULL, &primary);
  EXPECT_EQ(primary, kInvalidSession);
  // Ends the test with a registered session, as it began.
  ASSERT_EQ(initialize(), VI_SUCCESS);
}

TEST_F(ImporterExporter, NullPathsAreInvalidValues) {
  // The parameter name is checked on the direct call for the export, and the code on the C
  // function for the import, so both directions are covered. A null path counts as an invalid
  // value and not as a file that cannot be opened.
  expectFailure(failureOf([&] { importerExporter().exportToFile(nullptr); }), ::impexp::kErrInvalidValue,
                kImporterExporterUnit, {usageText("kUsageTypeParameterName", "path")});
  EXPECT_EQ(qxdmmPAL_aux_ImportAttributeConfigurationFile(engine.vi, nullptr), ::impexp::kErrInvalidValue.code);
}

}  // namespace
