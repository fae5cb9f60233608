/*
 * Turns a status code and its JSON detail into formatted text. translateErrStatusToFormattedText
 * gets the static description and the translator's report from the session, lays them out with the
 * caller's section and item formats, hands the result to a NestedFormatter, and then calls itself
 * one level deeper for the statuses under "nested_error". formatDynamicReportItems renders the
 * arrays of a report, and translateErrStatusToRawText is the entry for plain text with its own
 * format tables. The JSON helpers return pointers into the text they read, so that text must stay
 * alive and unchanged while they are in use.
 */
#include "qxxlator/json1.h"

#include <cstring>
#include <iterator>

#include "qxjson/json.h"
#include "qxrt/codes.h"
#include "qxxlator/defaultTranslator.h"
#include "qxxlator/mxlate.h"
#include "translatorName.h"
#include "xlatorFailure.h"

namespace qxxlator::json1 {

namespace {

constexpr char kUnit[] = "qxxlator/json1";
constexpr uint32_t kNameCopyLine = 77;
constexpr uint32_t kNestedElementLine = 141;
constexpr uint32_t kNestedKindLine = 149;
constexpr uint32_t kItemNotObjectLine = 186;
constexpr uint32_t kBadValueLine = 215;
constexpr uint32_t kValueNotStringLine = 227;

constexpr tSectionFormats kRawSections = {
    {"", "\n"},  // static text
    {"", "\n"},  // dynamic report
    {"", ""},    // debug report
};

// The row with the null type must stay last, because itemFormat falls back to the last row. With
// that row, an item with key "Rate" and value ["1", "2"] becomes a line break followed by "Rate:
// 1, 2".
constexpr tItemFormat kRawItems[] = {
    // type          item        key         value     element   separator
    {"elaboration", {"", ""}, {"", ""}, {"", ""}, {"", ""}, ""},
    {nullptr, {"\n", ""}, {"", ": "}, {"", ""}, {"", ""}, ", "},
};

constexpr char kIndent[] = "   ";

// The raw JSON text from `begin` up to its end (exclusive), NUL-terminated.
bool copyText(const char* begin, const char* end, qxhtl::String& text) {
  // The copy uses a status of its own, so a failure while a diagnostic is being built does not
  // disturb the status that is to carry it.
  qxerr::Status copyStatus;
  return text.assign(begin, end, copyStatus);
}

// Appends a raw JSON string with its escapes undone.
void appendUnescaped(qxhtl::String& text, const char* raw, size_t length, qxerr::Status& status) {
  jsonStringDecoder decoder;
  jsonStringDecoderInit(&decoder, raw, length);
  char chunk[256];
  size_t used = 0;
  for (;;) {
    int c = jsonStringDecoderNext(&decoder);
    // A full chunk is flushed before the next byte is stored, and the end of the string flushes
    // what is left: 300 decoded bytes are appended as 256 and then 44.
    if (c < 0 || used == sizeof chunk) {
      text.append(chunk, chunk + used, status);
      used = 0;
    }
    if (c < 0) return;
    chunk[used++] = static_cast<char>(c);
  }
}

// The marks a term may end its sentence with, in UTF-8: full stops and
// colons, ASCII and full width, and the ideographic full stop.
constexpr const char* kClosingMarks[] = {".", ":", "\xEF\xBC\x8E", "\xEF\xBC\x9A", "\xE3\x80\x82"};

// Drops the mark that ends the text after `start`, when one does and more
// than the mark stands there.
void dropClosingMark(qxhtl::String& text, size_t start) {
  for (const char* mark : kClosingMarks) {
    const size_t markLength = std::strlen(mark);
    // Only the part from start on is looked at, so earlier items keep their marks. "Code:" loses
    // its colon, while a key that is just ":" has the same length as the mark and stays. The
    // function returns after one removal, so "Wait.:" becomes "Wait.".
    if (text.size() - start <= markLength) continue;
    char* end = text.data() + text.size();
    if (std::memcmp(end - markLength, mark, markLength) == 0) {
      text.erase(end - markLength, end);
      return;
    }
  }
}

enum class tStringKind { kText, kKey };

// A string with its affixes. For a key, the dictionaries write some
// terms as sentences ("DriverSetup value is not an integer.", or a label
// ending in a full-width colon): the mark that ends one gives way to the
// key's own separator, so no ".: " is written.
void appendString(qxhtl::String& text, const tAffixes& affixes, const char* raw, size_t length, qxerr::Status& status,
                  tStringKind kind = tStringKind::kText) {
  text.append(affixes.before, status);
  const size_t start = text.size();
  appendUnescaped(text, raw, length, status);
  // A format that puts nothing after the key keeps the mark, since no separator would take its
  // place.
  if (kind == tStringKind::kKey && affixes.after[0] != '\0' && !status.isError()) dropClosingMark(text, start);
  text.append(affixes.after, status);
}

const tItemFormat& itemFormat(const tItemFormats& items, const char* element) {
  size_t length = 0;
  const char* type = jsonGetString(jsonFindMember(element, "type"), "", &length, nullptr);
  // The last row is left out of the search because it is the answer when no type matches. This
  // needs a count of at least 1, which formatDynamicReportItems checks before it comes here.
  for (size_t i = 0; i + 1 < items.count; ++i) {
    if (items.formats[i].type != nullptr && jsonStringEquals(items.formats[i].type, type, length) == 1) {
      return items.formats[i];
    }
  }
  return items.formats[items.count - 1];
}

void failItems(qxerr::Status& status, uint32_t line, const char* reason, const char* array, const char* value,
               const char* valueEnd) {
  qxhtl::String arrayText;
  const char* arrayEnd = jsonSkipContainer(array);
  // If the end of the array cannot be found, the diagnostic quotes everything up to the end of the
  // text.
  copyText(array, arrayEnd != nullptr ? arrayEnd + 1 : array + std::strlen(array), arrayText);
  qxhtl::String valueText;
  if (value != nullptr) copyText(value, valueEnd, valueText);
  tElaborationWriter writer =
      beginXlatorDebug(status, qxrt::kInvalidParameter, qxrt::kInvalidParameterConstant, kUnit, line);
  writer.addString("formatDynamicReportItems", reason).addString("json1DynamicObjectBegin", arrayText.c_str());
  if (value != nullptr) writer.addString("value", valueText.c_str());
  writer.endObject();
}

void failValueKind(qxerr::Status& status, int32_t kind) {
  beginXlatorDebug(status, qxrt::kInvalidParameter, qxrt::kInvalidParameterConstant, kUnit, kValueNotStringLine)
      .addString("formatDynamicReportItems", "json1 dynamic object invalid. value can only be string")
      .addInt32("value type", kind)
      .endObject();
}

// The value of one item: a string, or an array of strings.
bool appendValue(const tItemFormat& format, const char* value, const jsonValueInfo& info, qxhtl::String& text,
                 qxerr::Status& status) {
  text.append(format.value.before, status);
  if (info.kind == kJsonArray) {
    bool first = true;
    // The separator goes only between elements, while each one gets the element affixes: "a" and
    // "b" with the separator ", " and empty affixes give "a, b". A failure returns with the text
    // half built, and formatDynamicReportItems then drops it.
    for (const char* element = jsonFirstArrayElement(value); element != nullptr;) {
      jsonValueInfo item;
      const char* end = jsonParseValue(element, &item);
      if (end == nullptr || item.kind != kJsonString) {
        failValueKind(status, item.kind);
        return false;
      }
      if (!first) text.append(format.separator, status);
      first = false;
      appendString(text, format.element, item.start, item.length, status);
      element = jsonNextArrayElement(end);
    }
  } else if (info.kind == kJsonString) {
    // A single string is treated like an array of one: it gets the element affixes but no
    // separator.
    appendString(text, format.element, info.start, info.length, status);
  } else {
    failValueKind(status, info.kind);
    return false;
  }
  text.append(format.value.after, status);
  return true;
}

// A report section: its affixes around the formatted items of an array
// member; nothing for a missing member, an empty array or `{}` (how the
// translators' JSON library writes an empty list).
void appendSection(const tAffixes& affixes, const tItemFormats& items, const char* member, qxhtl::String& text,
                   qxerr::Status& status) {
  jsonValueInfo info;
  // A member of another kind leaves the section out without an error. Strict checks begin with the
  // items inside the array.
  if (member == nullptr || jsonParseValue(member, &info) == nullptr || info.kind != kJsonArray) return;
  if (jsonFirstArrayElement(member) == nullptr) return;
  text.append(affixes.before, status);
  formatDynamicReportItems(items, member, text, status);
  text.append(affixes.after, status);
}

int32_t nestedCode(const char* object) {
  const char* code = jsonFindMember(object, "code");
  const char* end = nullptr;
  // A null end means that the signed read did not take the number, so the unsigned read follows:
  // 3220848657 comes back as -1074118639. Both reads use 0 as their default.
  int32_t value = jsonGetInt32(code, 0, &end);
  if (end != nullptr) return value;
  // Codes written unsigned keep their 32-bit pattern.
  return static_cast<int32_t>(jsonGetUInt32(code, 0, nullptr));
}

void failNested(qxerr::Status& status, uint32_t line, const char* reason, const char* statusJson, const char* kindKey,
                int32_t kind) {
  beginXlatorDebug(status, qxrt::kInvalidParameter, qxrt::kInvalidParameterConstant, kUnit, line)
      .addString("translateErrStatusToFormattedText", reason)
      .addString("json", statusJson)
      .addInt32(kindKey, kind)
      .endObject();
}

class RawTextFormatter final : public NestedFormatter {
 public:
  // Appends one status to out, indented by its level. The text is changed in place, so the caller
  // must not rely on its contents afterwards.
  void format(uint32_t level, qxhtl::String& text, qxhtl::String& out, qxerr::Status& status) noexcept override {
    trimLineBreaks(text);
    if (level > 0 && !text.empty()) {
      qxhtl::String indent;
      // The indent is repeated once per level, so a status at level 2 has six spaces before each
      // line.
      for (uint32_t i = 0; i < level; ++i) indent.append(kIndent, status);
      qxhtl::String indented;
      const char* line = text.c_str();
      const char* end = line + text.size();
      while (line != end) {
        const char* next = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
        // The line break stays with its line, and a last line without one runs up to end. Since
        // next is always past line, the loop ends.
        next = next != nullptr ? next + 1 : end;
        indented.append(indent.c_str(), indent.c_str() + indent.size(), status);
        indented.append(line, next, status);
        line = next;
      }
      text.swap(indented);
    }
    // The two line breaks leave an empty line before a nested status that follows.
    text.append("\n\n", status);
    out.append(text.c_str(), text.c_str() + text.size(), status);
  }
};

}  // namespace

void formatDynamicReportItems(const tItemFormats& items, const char* array, qxhtl::String& out,
                              qxerr::Status& status) noexcept {
  if (status.isError() || items.count == 0) return;
  // Items are collected here and reach out only at the end, so a bad item in the middle leaves out
  // as it was.
  qxhtl::String text;
  for (const char* element = jsonFirstArrayElement(array); element != nullptr;) {
    jsonValueInfo info;
    const char* end = jsonParseValue(element, &info);
    if (end == nullptr || info.kind != kJsonObject) {
      // One item of another kind fails the whole array, and the error quotes the array so that the
      // item can be found.
      failItems(status, kItemNotObjectLine, "json1 dynamic object invalid. each array item must be an object", array,
                nullptr, nullptr);
      return;
    }
    const tItemFormat& format = itemFormat(items, element);
    text.append(format.item.before, status);
    size_t keyLength = 0;
    const char* key = jsonGetString(jsonFindMember(element, "key"), nullptr, &keyLength, nullptr);
    // A missing or empty key is skipped together with its affixes, so no lone separator appears
    // before the value.
    if (key != nullptr && keyLength != 0) appendString(text, format.key, key, keyLength, status, tStringKind::kKey);
    if (const char* value = jsonFindMember(element, "value")) {
      jsonValueInfo valueInfo;
      if (jsonParseValue(value, &valueInfo) == nullptr) {
        // A value that cannot be parsed has no end of its own. end lies just past the item, so the
        // quoted text runs from the value up to the item's closing brace, which end - 1 leaves
        // out.
        failItems(status, kBadValueLine, "json1 dynamic object invalid. something's wrong with value item", array,
                  value, end - 1);
        return;
      }
      if (!appendValue(format, value, valueInfo, text, status)) return;
    }
    text.append(format.item.after, status);
    element = jsonNextArrayElement(end);
  }
  if (!status.isError()) out.append(text.c_str(), text.c_str() + text.size(), status);
}

void translateErrStatusToFormattedText(Session& session, const tSectionFormats& sections, const tItemFormats& items,
                                       NestedFormatter& formatter, uint32_t level, int32_t code, const char* statusJson,
                                       int32_t language, uint32_t flags, qxhtl::String& out,
                                       qxerr::Status& status) noexcept {
  if (status.isError()) return;
  qxhtl::String name;
  // xlatorName may point into name, so name must stay unchanged until the session calls below are
  // done.
  const char* xlatorName = kDefaultXlatorName;
  switch (readTranslatorName(statusJson, name)) {
    case tNameRead::kAbsent:
      break;
    case tNameRead::kFound:
      xlatorName = name.c_str();
      break;
    case tNameRead::kCopyFailed:
      beginXlatorDebug(status, qxrt::kInvalidParameter, qxrt::kInvalidParameterConstant, kUnit, kNameCopyLine)
          .addString("debug", "failed to allocate xlatorName")
          .endObject();
      return;
  }

  char* staticText = nullptr;
  char* report = nullptr;
  // No report is fetched when the default translator is in charge, whatever the flags ask for.
  const bool reportAsked =
      (flags & (kDynamicReport | kDebugReport)) && std::strcmp(xlatorName, kDefaultXlatorName) != 0;
  if (flags & kStaticText) {
    staticText = sessionGetStaticDesc(session, code, xlatorName, language, xlatorRealloc, nullptr, status);
    // A code without a description still has its report: the text goes on
    // without the static section rather than losing what the report says.
    if (staticText == nullptr && reportAsked && status.code == qxrt::kResourceNotFound) {
      // Code and detail are both reset: the same status goes into the calls below, and an error
      // left in it would keep the formatter from running.
      status.code = 0;
      if (status.detail != nullptr) status.resetDetail(nullptr);
    }
  }
  if (reportAsked) {
    // One report serves both sections. Its "dynamic" and "debug" members are read separately
    // below, so it is fetched once even when both flags are set.
    report = sessionGetDynamicDesc(session, statusJson, language, "json1", xlatorRealloc, nullptr, status);
  }
  qxhtl::String text;
  if ((flags & kStaticText) && staticText != nullptr) {
    text.append(sections.staticText.before, status);
    text.append(staticText, status);
    text.append(sections.staticText.after, status);
  }
  if ((flags & kDynamicReport) && report != nullptr) {
    appendSection(sections.dynamicReport, items, jsonFindMember(report, "dynamic"), text, status);
  }
  if ((flags & kDebugReport) && report != nullptr) {
    appendSection(sections.debugReport, items, jsonFindMember(report, "debug"), text, status);
  }
  // After a failure nothing of this status is written, but control still passes through the two
  // releases below.
  if (!status.isError()) formatter.format(level, text, out, status);
  // A call with size 0 releases a block. Both happen before the nested statuses are handled, so
  // the recursion does not hold the buffers of the outer levels.
  xlatorRealloc(staticText, 0, nullptr, nullptr);
  xlatorRealloc(report, 0, nullptr, nullptr);

  if (!(flags & kNestedStatuses) || status.isError()) return;
  const char* nested = jsonFindMember(statusJson, "nested_error");
  if (nested == nullptr) return;
  // The caller's flags are not passed on. Nested statuses get one of two fixed sets, and only
  // kDebugReport decides which.
  uint32_t nestedFlags = (flags & kDebugReport) ? 15 : 11;
  jsonValueInfo info;
  const char* nestedEnd = jsonParseValue(nested, &info);
  if (info.kind == kJsonObject) {
    // The recursive call looks up members in a terminated text, so the nested object is copied out
    // on its own. The copy must live until that call returns.
    qxhtl::String object;
    if (!object.assign(info.start, nestedEnd, status)) return;
    // The nested text is appended after this status's own, so the outermost status comes first and
    // each deeper one follows with a higher level.
    translateErrStatusToFormattedText(session, sections, items, formatter, level + 1, nestedCode(object.c_str()),
                                      object.c_str(), language, nestedFlags, out, status);
    return;
  }
  if (info.kind != kJsonArray) {
    failNested(status, kNestedKindLine, "nested_error contains invalid json type", statusJson, "jsonz_type", info.kind);
    return;
  }
  // The first failure ends the loop. Text that earlier nested statuses have already added to out
  // stays there.
  for (const char* element = jsonFirstArrayElement(nested); element != nullptr && !status.isError();) {
    jsonValueInfo elementInfo;
    const char* end = jsonParseValue(element, &elementInfo);
    if (elementInfo.kind != kJsonObject) {
      failNested(status, kNestedElementLine, "nested_error contains invalid json type on one of the element",
                 statusJson, "invalid json_type", elementInfo.kind);
      // Returning here leaves the later elements untranslated, even if they are valid objects.
      return;
    }
    qxhtl::String object;
    if (!object.assign(elementInfo.start, end, status)) return;
    translateErrStatusToFormattedText(session, sections, items, formatter, level + 1, nestedCode(object.c_str()),
                                      object.c_str(), language, nestedFlags, out, status);
    element = jsonNextArrayElement(end);
  }
}

void translateErrStatusToRawText(Session& session, const qxerr::Status& status, int32_t language, uint32_t flags,
                                 qxhtl::String& out, qxerr::Status& own) noexcept {
  // A code of 0 means there is nothing to translate, and out is left untouched. The status being
  // translated is const; failures of the translation itself go into own.
  if (status.code == 0 || own.isError()) return;
  RawTextFormatter formatter;
  translateErrStatusToFormattedText(session, kRawSections, {kRawItems, std::size(kRawItems)}, formatter, 0, status.code,
                                    status.detail, language, flags, out, own);
  // The formatter ends each status with two line breaks, so the finished text is trimmed once more
  // as a whole.
  trimLineBreaks(out);
}

}  // namespace qxxlator::json1
