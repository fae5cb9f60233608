/*
 * Finds the text for a status code in explanation files, which look like XML but are read line by
 * line. findDescriptionInErrorsDir tries the language's subdirectory and then the errors directory
 * itself; findDescriptionInDir walks one directory and gives its regular txt and err files to
 * parseExplanationFile until one yields text. An empty text without an error means "not found". An
 * error ends the search at each of these levels, so a malformed file that is reached before the
 * match hides it.
 */
#include "qxxlator/explanationFiles.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "qxerr/Status.h"
#include "qxmsg/language.h"
#include "qxneutral/asciiCase.h"
#include "qxneutral/regularFile.h"
#include "qxrt/codes.h"
#include "qxrt/dirIterator.h"
#include "qxrt/errnoRecord.h"
#include "xlatorFailure.h"

namespace {

constexpr char kUnit[] = "qxxlator/explanationFiles";
constexpr uint32_t kLanguageLine = 40;
constexpr uint32_t kOpenFileLine = 71;
constexpr uint32_t kReadCodeLine = 96;
constexpr uint32_t kNoEndLine = 117;
constexpr uint32_t kHeadingLine = 128;
constexpr uint32_t kAllocateLine = 151;
constexpr uint32_t kOpenDirLine = 160;
constexpr uint32_t kFileInfoLine = 172;

// Lines are read into 1024 bytes, so a longer line arrives in pieces.
constexpr int kLineBuffer = 1024;

constexpr char kXmlDeclaration[] = "<?xml version=\"1.0\"";
constexpr char kDocumentOpen[] = "<qxdocument>";
constexpr char kDocumentClose[] = "</qxdocument>";
constexpr char kErrorOpen[] = "<qxerror code=\"";
constexpr char kErrorClose[] = "</qxerror>";
constexpr char kCommentOpen[] = "<qxcomment>";
constexpr char kCommentClose[] = "</qxcomment>";

template <size_t N>
bool begins(const char* line, const char (&tag)[N]) {
  // N includes the literal's terminator, which must not take part in the match.
  return qxneutral::startsWithAsciiCaseless(line, std::string_view(tag, N - 1));
}

// fgets keeps the line break. Of a line longer than 1023 bytes the rest comes with the next call,
// and callers test that piece for tags as if it were a line of its own.
bool readLine(char* line, FILE* file) { return std::fgets(line, kLineBuffer, file) != nullptr; }

// The code after the opening tag, read like "%i" (decimal, 0x hexadecimal or
// 0 octal, optional sign) but wide enough that 0xBFFA4011 keeps its 32-bit
// pattern. `items` is what sscanf would have counted: 1, 0, or -1 when only
// white space follows.
bool readCode(const char* text, int32_t* code, int* items) {
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (*p == '\0') {
    *items = -1;
    return false;
  }
  char* end = nullptr;
  // Base 0 goes by the prefix: "0x10" is 16, "010" is 8, "10" is 10. 0xBFFA4011 is 3220848657, too
  // large for int32_t, so it is read wide and cut to its low 32 bits, which gives -1074118639. An
  // entry written with that negative number matches the same code.
  long long value = std::strtoll(p, &end, 0);
  if (end == p) {
    *items = 0;
    return false;
  }
  *items = 1;
  *code = static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(value)));
  return true;
}

void trimLineEnds(qxhtl::String& text) {
  char* first = text.data();
  if (first == nullptr) return;
  char* last = first + text.size();
  while (last != first && (last[-1] == '\r' || last[-1] == '\n')) --last;
  // Only the line ends after the last line go; breaks between the lines of a description stay.
  text.erase(last, first + text.size());
}

void failBadFile(qxerr::Status& status, uint32_t line, const char* debug) {
  qxxlator::beginXlatorDebug(status, qxrt::kResourceNotFound, qxrt::kResourceNotFoundConstant, kUnit, line)
      .addString("debug", debug)
      .endObject();
}

// kOther stands for two outcomes: an entry for another code read to its end, and an append that
// failed while keeping lines. The caller tells them apart by the status.
enum class tBody { kFound, kOther, kNoEnd };

// Reads description lines up to the closing tag; they are kept when `keep`.
tBody readBody(FILE* file, char* line, bool keep, qxhtl::String& text, qxerr::Status& status) {
  while (readLine(line, file)) {
    // An unwanted entry is also read up to its closing tag, so its body lines are not taken for
    // tags by parseOpenFile.
    if (begins(line, kErrorClose)) return keep ? tBody::kFound : tBody::kOther;
    if (keep && !text.append(line, status)) return tBody::kOther;
  }
  return tBody::kNoEnd;
}

void parseOpenFile(FILE* file, int32_t code, qxhtl::String& text, qxerr::Status& status) {
  char line[kLineBuffer];
  // A file that lacks either opening line is passed over without an error, so unrelated text files
  // in the directory do not stop the search.
  if (!readLine(line, file) || !begins(line, kXmlDeclaration)) return;
  if (!readLine(line, file) || !begins(line, kDocumentOpen)) return;
  while (readLine(line, file)) {
    // A line from fgets holds at least one byte, so an empty string here means that the line
    // begins with a NUL byte.
    if (line[0] == '\0') {
      failBadFile(status, kHeadingLine, "Bad explanation file. Unidentified section heading !");
      return;
    }
    if (begins(line, kDocumentClose)) return;
    if (begins(line, kErrorOpen)) {
      int32_t found = 0;
      int items = 0;
      // sizeof counts the literal's terminator; minus 1 it gives the first character after the
      // opening quote.
      if (!readCode(line + sizeof kErrorOpen - 1, &found, &items)) {
        qxxlator::beginXlatorDebug(status, qxrt::kResourceNotFound, qxrt::kResourceNotFoundConstant, kUnit,
                                   kReadCodeLine)
            .addString("debug", "Could not successfully read the status data!")
            .addInt32("sscanf", items)
            .endObject();
        return;
      }
      switch (readBody(file, line, found == code, text, status)) {
        case tBody::kFound:
          // The first entry with the wanted code wins, and the rest of the file is not read.
          trimLineEnds(text);
          return;
        case tBody::kNoEnd:
          failBadFile(status, kNoEndLine,
                      "Bad explanation file. Could not find the end of the status code definition !");
          return;
        case tBody::kOther:
          // An error here comes from a failed append and ends the parse. Without one the entry was
          // for another code, and the loop goes on to the next tag.
          if (status.isError()) return;
          continue;
      }
    }
    if (begins(line, kCommentOpen)) {
      // Entries inside a comment are skipped with it. The closing tag is looked for from the
      // following line on, and a comment that is never closed runs to the end of the file, which
      // counts as no match rather than an error.
      while (readLine(line, file) && !begins(line, kCommentClose)) {
      }
    }
  }
}

}  // namespace

const char* languageDirName(int32_t language, qxerr::Status& status) noexcept {
  // The lower bound is needed because the cast would turn a negative language into a huge unsigned
  // value.
  if (language >= 0 && language < static_cast<int32_t>(kLanguageInvalid)) {
    return languageName(static_cast<uint32_t>(language), kLanguageNameLong);
  }
  qxxlator::beginXlatorDebug(status, qxrt::kInvalidParameter, qxrt::kInvalidParameterConstant, kUnit, kLanguageLine)
      .addString("jwerrorsparser", "invalid language")
      .addInt32("lang", language)
      .endObject();
  return "";
}

void parseExplanationFile(const char* path, int32_t code, qxhtl::String& text, qxerr::Status& status) noexcept {
  if (status.isError()) return;
  text.clear();
  // Only a regular file, never waited on: a FIFO in the catalogue would hold
  // every failure text.
  const char* notAFile = nullptr;
  FILE* file = qxneutral::openRegularFileStream(path, notAFile);
  if (file == nullptr) {
    tElaborationWriter writer = qxxlator::beginXlatorDebug(status, qxrt::kResourceNotFound,
                                                           qxrt::kResourceNotFoundConstant, kUnit, kOpenFileLine);
    writer.addString("debug", "Could not open status explanations file").addString("path", path);
    if (notAFile != nullptr) writer.addString("reason", notAFile);
    writer.endObject();
    return;
  }
  parseOpenFile(file, code, text, status);
  std::fclose(file);
  // Lines kept before a failure are dropped, so text and an error are not returned together.
  if (status.isError()) text.clear();
}

void findDescriptionInDir(const char* directory, int32_t code, qxhtl::String& text, qxerr::Status& status) noexcept {
  if (status.isError()) return;
  text.clear();
  // Plain new could throw, and an exception leaving this noexcept function would end the process.
  // When only one allocation fails, deleting the null pointer does nothing.
  auto* iterator = new (std::nothrow) tDirIterator;
  auto* entry = new (std::nothrow) tDirEntry;
  if (iterator == nullptr || entry == nullptr) {
    delete iterator;
    delete entry;
    qxxlator::beginXlatorDebug(status, qxrt::kMemoryFull, qxrt::kMemoryFullConstant, kUnit, kAllocateLine)
        .addString("qxxlator", "failed to allocate memory")
        .endObject();
    return;
  }
  if (dirIteratorOpen(iterator, directory) != 0) {
    tErrnoRecord error;
    // errno is captured before the error is built, since calls made for that could overwrite it.
    captureErrno(error);
    tElaborationWriter writer =
        qxxlator::setXlatorError(status, qxrt::kResourceNotFound, qxrt::kResourceNotFoundConstant, kUnit, kOpenDirLine);
    writeErrnoElaboration(writer, error);
    writer.beginObject("qxxlator_debug").addString("debug", "open dir failed").addString("path", directory).endObject();
  }
  // After a failed open the status holds an error, so the loop is skipped and control goes
  // straight to the shared cleanup.
  while (!status.isError() && iterator->hasEntry) {
    if (dirIteratorCurrentEntry(iterator, entry) != 0) {
      tErrnoRecord error;
      captureErrno(error);
      tElaborationWriter writer = qxxlator::setXlatorError(status, qxrt::kResourceNotFound,
                                                           qxrt::kResourceNotFoundConstant, kUnit, kFileInfoLine);
      writeErrnoElaboration(writer, error);
      writer.beginObject("qxxlator_debug")
          .addString("qxxlator", "get file info failed")
          .addString("path", directory)
          .endObject();
      break;
    }
    bool explanation = std::strcmp(entry->extension, "txt") == 0 || std::strcmp(entry->extension, "err") == 0;
    if (entry->isRegularFile && explanation) {
      parseExplanationFile(entry->path, code, text, status);
      // The first file with a description ends the walk. If several files define the code, the
      // iterator's order decides which one is used.
      if (!text.empty()) break;
    }
    if (dirIteratorNext(iterator) != 0) break;
  }
  dirIteratorClose(iterator);
  delete iterator;
  delete entry;
}

void findDescriptionInErrorsDir(const char* errorsDir, int32_t code, int32_t language, qxhtl::String& text,
                                qxerr::Status& status) noexcept {
  if (status.isError()) return;
  text.clear();
  const char* languageDir = languageDirName(language, status);
  if (status.isError()) return;
  qxhtl::String path;
  // Failures of these three calls go into status, which findDescriptionInDir tests first, so a
  // half-built path is not searched.
  path.assign(errorsDir != nullptr ? errorsDir : "", status);
  path.append("/", status);
  path.append(languageDir, status);
  findDescriptionInDir(path.c_str(), code, text, status);
  if (status.isError() || !text.empty()) return;
  // Files directly in the errors directory are the fallback when the language's directory was read
  // without a match. If that directory could not be opened, its error has already returned above.
  findDescriptionInDir(errorsDir != nullptr ? errorsDir : "", code, text, status);
}
