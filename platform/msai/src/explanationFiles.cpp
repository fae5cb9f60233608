/*
 * Reads a directory's explanation files into a catalogue of texts by code, and converts between
 * UTF-8 and wide text. readDirectory lists the matching files in name order, and readFile goes
 * through each line by line, handing every closed description to a callback that decodes and
 * stores it. A file whose structure breaks ends only its own reading: descriptions already stored
 * stay, and the next file is still read.
 */
#include "explanationFiles.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "qxneutral/asciiCase.h"
#include "qxneutral/regularFile.h"

namespace qxmsai {
namespace {

bool startsWithCaseless(const tText& line, const char* tag) { return qxneutral::startsWithAsciiCaseless(line, tag); }

// One line without its "\n"; false at the end of the file.
bool readLine(std::FILE* file, tText& line) {
  line.clear();
  int c = 0;
  while ((c = std::fgetc(file)) != EOF) {
    if (c == '\n') return true;
    line.push_back(static_cast<char>(c));
  }
  // A last line without a line break still counts; when nothing was read, the file has ended.
  return !line.empty();
}

// Judges by the last dot and by exact case: "a.b.txt" passes, "a.TXT" doesn't.
bool hasExplanationExtension(const char* name) {
  const char* dot = std::strrchr(name, '.');
  return dot != nullptr && (std::strcmp(dot, ".txt") == 0 || std::strcmp(dot, ".err") == 0);
}

// Reads the code after `<qxerror code="`; base 0, kept as its 32-bit pattern.
bool readCode(const tText& line, int32_t& code) {
  // The caller has already matched the tag, so this offset lies within the line.
  const char* start = line.c_str() + std::strlen("<qxerror code=\"");
  char* end = nullptr;
  errno = 0;
  long long value = std::strtoll(start, &end, 0);
  if (end == start || errno != 0) return false;
  // "0xFFFCF1D5" is read as 4294767061, whose 32-bit pattern is -200235, so both spellings give
  // the same code.
  code = static_cast<int32_t>(static_cast<uint32_t>(value));
  return true;
}

// Hands every description of the file to `take` (code, text) in file order,
// until `take` returns false or the file's structure ends the reading.
template <class Take>
void readFile(const tText& path, Take take) {
  const tFile opened(openForReading(path));
  std::FILE* file = opened.get();
  if (file == nullptr) return;
  tText line;
  tText body;
  // The two heading lines must come first and in this order, else the file gives nothing.
  if (readLine(file, line) && startsWithCaseless(line, "<?xml version=\"1.0\"") && readLine(file, line) &&
      startsWithCaseless(line, "<qxdocument>")) {
    while (readLine(file, line)) {
      if (startsWithCaseless(line, "</qxdocument>")) break;
      if (startsWithCaseless(line, "<qxcomment>")) {
        while (readLine(file, line) && !startsWithCaseless(line, "</qxcomment>")) {
        }
        continue;
      }
      if (!startsWithCaseless(line, "<qxerror code=\"")) continue;
      int32_t lineCode = 0;
      if (!readCode(line, lineCode)) break;
      body.clear();
      bool closed = false;
      while (readLine(file, line)) {
        if (startsWithCaseless(line, "</qxerror>")) {
          closed = true;
          break;
        }
        // No break is added while the body is empty, so leading empty lines vanish: "", "a", "b"
        // give "a\nb".
        if (!body.empty()) body.push_back('\n');
        body.append(line);
      }
      // A description cut off by the end of the file is dropped.
      if (!closed) break;
      while (!body.empty() && (body.back() == '\r' || body.back() == '\n')) body.pop_back();
      if (!take(lineCode, body)) break;
    }
  }
}

// The paths of the explanation files of `directory` in name order (one that
// names no regular file is refused when opened); false when it cannot be
// read.
bool listFiles(const tText& directory, qxpalu_standin::tVector<tText>& paths) {
  struct tCloser {
    void operator()(DIR* dir) const noexcept { closedir(dir); }
  };
  std::unique_ptr<DIR, tCloser> dir(opendir(directory.c_str()));
  if (dir == nullptr) return false;
  qxpalu_standin::tVector<tText> names;
  while (dirent* entry = readdir(dir.get())) {
    // The name is copied because a later readdir may overwrite the entry.
    if (hasExplanationExtension(entry->d_name)) names.emplace_back(entry->d_name);
  }
  dir.reset();
  // readdir promises no order, and the order decides which file's text wins for a code.
  std::sort(names.begin(), names.end());
  for (const tText& name : names) {
    tText path = directory;
    if (!path.empty() && path.back() != '/') path.push_back('/');
    path.append(name);
    paths.push_back(std::move(path));
  }
  return true;
}

}  // namespace

std::FILE* openForReading(const tText& path) {
  const char* notAFile = nullptr;
  return qxneutral::openRegularFileStream(path.c_str(), notAFile);
}

// False means the directory couldn't be listed; a file that can't be opened merely adds nothing.
bool readDirectory(const tText& directory, tCatalogue& catalogue) {
  qxpalu_standin::tVector<tText> paths;
  if (!listFiles(directory, paths)) return false;
  for (const tText& path : paths) {
    readFile(path, [&](int32_t lineCode, const tText& body) {
      // emplace keeps an entry that is already there, so the first text for a code stays.
      catalogue.emplace(lineCode, decodeUtf8(body));
      return true;
    });
  }
  return true;
}

tWideText decodeUtf8(const tText& text) {
  tWideText out;
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the number of bytes that follow; 4 marks a byte that can't
    // start a character.
    size_t extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : 4;
    // Keeps the lead's payload bits: for C3 A9, C3 leaves 3, and adding the low six bits of A9
    // gives 0xE9.
    uint32_t cp = extra == 0 ? lead : lead & (0x3Fu >> extra);
    // The length check comes before the loop, so a sequence cut off at the end isn't read past the
    // text.
    bool valid = extra < 4 && n - i > extra;
    for (size_t k = 1; valid && k <= extra; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      cp = (cp << 6) | (next & 0x3F);
    }
    if (!valid) {
      out.push_back(L'\xFFFD');
      // Skips only one byte, so good text right after a bad byte is kept.
      ++i;
      continue;
    }
    out.push_back(static_cast<wchar_t>(cp));
    i += extra + 1;
  }
  return out;
}

// Needs a null-terminated text and takes each wchar_t as a whole code point. 0x20AC falls in the
// three-byte range and gives E2 82 AC.
tText encodeUtf8(const wchar_t* text) {
  tText out;
  for (; *text != L'\0'; ++text) {
    auto cp = static_cast<uint32_t>(*text);
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | ((cp >> 18) & 0x07)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace qxmsai
