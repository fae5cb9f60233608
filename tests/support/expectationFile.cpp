/*
 * Reads expectation files, line-based text records, into tFile structures that tests compare
 * against. readAll goes through a folder's .txt files in sorted order; for each one a tReader
 * splits lines into tokens, chooses a handler by the first word and appends the result to the
 * file's lists and maps. Records stand alone except for tables, whose entries follow on later
 * lines and go to the tables currently open. A line that cannot be read becomes a test failure and
 * reading continues, so the result may be partial. Separately, publicAttributeIds collects
 * attribute ids from a header's defines.
 */
#include "expectationFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace expectation {

namespace {

// Splits a line into tokens; a quoted text is one token, kept with its quotes.
std::vector<std::string> tokensOf(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    // Starts a comment only where a token could start: a#b stays one token, and a # inside quotes
    // is text.
    if (line[i] == '#') break;
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    if (line[i] == '"') {
      // The next quote ends the text; there is no escape for a quote inside it.
      const size_t end = line.find('"', i + 1);
      if (end == std::string::npos) {
        // An unclosed text is kept without an end quote, so isText turns it down later and the
        // line is reported.
        out.push_back(line.substr(i));
        break;
      }
      out.push_back(line.substr(i, end - i + 1));
      i = end + 1;
      continue;
    }
    size_t end = i;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
    out.push_back(line.substr(i, end - i));
    i = end;
  }
  return out;
}

// The length check matters for a lone quote character, which is both the front and the back of its
// token.
bool isText(const std::string& token) { return token.size() >= 2 && token.front() == '"' && token.back() == '"'; }
std::string textOf(const std::string& token) { return token.substr(1, token.size() - 2); }

bool number(const std::string& token, double& out) {
  if (token.empty()) return false;
  char* end = nullptr;
  out = std::strtod(token.c_str(), &end);
  // The whole token must be used up, so 10x is refused. An empty token would pass this test, hence
  // the check at the top.
  return end == token.c_str() + token.size();
}

bool integer(const std::string& token, int32_t& out) {
  if (token.empty()) return false;
  char* end = nullptr;
  // Base 0 takes the base from the prefix: 0x10 is 16, and 010 is octal 8.
  const long long v = std::strtoll(token.c_str(), &end, 0);
  if (end != token.c_str() + token.size()) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// Only ever clears ok, so the caller must start it as true. An unknown model stays in the result;
// the caller stores its record and still reports the line.
std::vector<std::string> modelsOf(const std::vector<std::string>& all, const std::string& token, bool& ok) {
  if (token == "all") return all;
  std::vector<std::string> out;
  std::stringstream in(token);
  std::string model;
  while (std::getline(in, model, ',')) {
    if (std::find(all.begin(), all.end(), model) == all.end()) ok = false;
    out.push_back(model);
  }
  return out;
}

// Keeps references to the file and the model list, so both must outlive the reader.
class tReader {
 public:
  tReader(tFile& file, const std::vector<std::string>& models) : _file(file), _models(models) {}

  void readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    // A failed assertion leaves just this function; readAll still adds the file, with its name and
    // no records.
    ASSERT_TRUE(in) << path;
    _path = path.filename().string();
    std::string line;
    _line = 0;
    _openTables.clear();
    _lastWasTable = false;
    while (std::getline(in, line)) {
      ++_line;
      const std::vector<std::string> t = tokensOf(line);
      if (t.empty()) continue;
      if (!parse(t)) ADD_FAILURE() << _path << ":" << _line << ": cannot read \"" << line << "\"";
    }
  }

 private:
  bool parse(const std::vector<std::string>& t) {
    const std::string& k = t[0];
    if (k == "value" || k == "span" || k == "coerce") {
      _lastWasTable = false;
      return entry(t);
    }
    // Table lines directly after one another form a group that shares the entries below it. After
    // two table lines, "value 1 -> 0" goes into both; a third table line after that value closes
    // them and starts a new group. Any other record closes the group too.
    if (!(k == "table" && _lastWasTable)) _openTables.clear();
    _lastWasTable = k == "table";
    if (k == "row") return row(t);
    if (k == "callback") return callback(t);
    if (k == "apply") {
      _file.applyOrder.insert(_file.applyOrder.end(), t.begin() + 1, t.end());
      return t.size() > 1;
    }
    if (k == "reset") {
      _file.resetList.insert(_file.resetList.end(), t.begin() + 1, t.end());
      return t.size() > 1;
    }
    if (k == "invalidate") {
      if (t.size() != 3) return false;
      _file.invalidations.emplace_back(t[1], t[2]);
      return true;
    }
    if (k == "selftest") {
      int32_t index = 0;
      if (t.size() != 3 || !integer(t[2], index)) return false;
      bool ok = true;
      const std::vector<std::string> models = modelsOf(_models, t[1], ok);
      for (const std::string& m : models) _file.selfTestIndex[m] = index;
      // Exactly one model is allowed, since an index belongs to one model; "all" passes only when
      // the list holds a single one.
      return ok && models.size() == 1;
    }
    if (k == "table") return table(t);
    return false;
  }

  bool row(const std::vector<std::string>& t) {
    if (t.size() < 10) return false;
    tRow r;
    r.label = t[1];
    r.name = t[2];
    r.type = t[4];
    r.held = t[5];
    r.defaultValue = t[6];
    r.read = t[8];
    r.write = t[9];
    r.line = _line;
    if (!integer(t[3], r.id) || !integer(t[7], r.flags)) return false;
    // The first ten tokens are fixed; options follow in any order, and an unknown one rejects the
    // row. The offsets 10 and 5 are the lengths of the two prefixes.
    for (size_t i = 10; i < t.size(); ++i) {
      if (t[i].rfind("precision=", 0) == 0) {
        if (!integer(t[i].substr(10), r.precision)) return false;
      } else if (t[i].rfind("only=", 0) == 0) {
        r.only = t[i].substr(5);
      } else {
        return false;
      }
    }
    _file.rows.push_back(r);
    return true;
  }

  bool callback(const std::vector<std::string>& t) {
    if (t.size() != 4 && t.size() != 5) return false;
    tCallback c{t[1], t[2], t[3], _models, _line};
    bool ok = true;
    if (t.size() == 5) {
      if (t[4].rfind("models=", 0) != 0) return false;
      c.models = modelsOf(_models, t[4].substr(7), ok);
    }
    _file.callbacks.push_back(c);
    return ok;
  }

  bool table(const std::vector<std::string>& t) {
    if (t.size() != 4) return false;
    bool ok = true;
    const std::vector<std::string> models = modelsOf(_models, t[2], ok);
    const std::string& kind = t[3];
    if (kind != "discrete" && kind != "ranged" && kind != "coerced" && kind != "none") return false;
    for (const std::string& m : models) {
      tTable& table = _file.tables[t[1]][m];
      // A later table line for the same name and model replaces the earlier kind and entries. The
      // pointer kept next is used on following lines, so the container must not move its elements
      // when tables are added.
      table = tTable{kind, {}, _line};
      _openTables.push_back(&table);
    }
    return ok;
  }

  bool entry(const std::vector<std::string>& t) {
    if (_openTables.empty()) return false;
    tEntry e;
    e.form = t[0];
    e.line = _line;
    // The form fixes how many numbers follow: "coerce 1 10 10 -> 4" fills first, second and
    // coerced with 1, 10 and 10 and sets the command to 4.
    size_t numbers = e.form == "value" ? 1 : e.form == "span" ? 2 : 3;
    if (t.size() < 1 + numbers) return false;
    double* slots[] = {&e.first, &e.second, &e.coerced};
    for (size_t i = 0; i < numbers; ++i) {
      if (!number(t[1 + i], *slots[i])) return false;
    }
    size_t i = 1 + numbers;
    if (i < t.size() && t[i] == "->") {
      int32_t cmd = 0;
      if (i + 1 >= t.size() || !integer(t[i + 1], cmd)) return false;
      e.cmd = cmd;
      i += 2;
    }
    if (i < t.size()) {
      if (!isText(t[i])) return false;
      e.text = textOf(t[i]);
      ++i;
    }
    // Leftover tokens reject the line, such as an arrow placed after the text. Nothing has been
    // stored by then, so a bad entry leaves the tables as they were.
    if (i != t.size()) return false;
    for (tTable* table : _openTables) table->entries.push_back(e);
    return true;
  }

  tFile& _file;
  const std::vector<std::string>& _models;
  std::string _path;
  int _line = 0;
  std::vector<tTable*> _openTables;
  bool _lastWasTable = false;
};

}  // namespace

std::vector<tFile> readAll(const std::string& folder, const std::vector<std::string>& models) {
  std::vector<tFile> files;
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".txt") paths.push_back(entry.path());
  }
  // Directory iteration has no defined order; sorting makes results and failure messages
  // repeatable.
  std::sort(paths.begin(), paths.end());
  EXPECT_FALSE(paths.empty()) << "no expectation file in " << folder;
  for (const auto& path : paths) {
    tFile file;
    file.name = path.filename().string();
    tReader reader(file, models);
    reader.readFile(path);
    files.push_back(std::move(file));
  }
  return files;
}

std::map<std::string, int32_t> publicAttributeIds(const std::string& header) {
  std::map<std::string, int32_t> ids;
  std::ifstream in(header);
  EXPECT_TRUE(in.good()) << "cannot read " << header;
  const std::string prefix = "#define QXDMM_ATTR_";
  const std::string cast = "((ViAttr)";
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    const size_t space = line.find(' ', prefix.size());
    const size_t value = line.find(cast);
    EXPECT_TRUE(space != std::string::npos && value == space + 1) << "not an attribute id: " << line;
    // The expectation above does not stop the loop, so the malformed line has to be skipped here
    // as well.
    if (space == std::string::npos || value != space + 1) continue;
    // The key keeps its prefix: "#define QXDMM_ATTR_X ((ViAttr)12)" gives QXDMM_ATTR_X with 12, as
    // strtol stops at the closing parenthesis. If a name is defined twice, the last one counts.
    ids[line.substr(std::strlen("#define "), space - std::strlen("#define "))] =
        static_cast<int32_t>(std::strtol(line.c_str() + value + cast.size(), nullptr, 10));
  }
  return ids;
}

}  // namespace expectation
