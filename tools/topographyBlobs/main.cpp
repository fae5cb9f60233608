// qx_topography_blobs <terminal table> <output .cpp> <summary>
//
// Reads the terminal table (format in its head), derives each topography,
// writes its expanded form (little-endian words: 1, 0, T; T records {name
// length, name bytes, id}; the graph words), compresses it with zlib at level
// 9 and writes a C++ unit defining, per topography NAME,
//   const nQXSLD110::tTopographyBlob nQXSLD110::kNAMETopographyBlob
// with the blob bytes, the blob length and the size word (the expanded
// length). The summary lists those numbers per topography for review.
// Exits non-zero, writing nothing, on any error in the table.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct tTerminal {
  std::string name;
  uint32_t id;
};

struct tTopography {
  std::string name;
  std::vector<tTerminal> terminals;
  std::vector<uint32_t> graph;
  long expectedCount = -1;
};

[[noreturn]] void fail(int line, const std::string& message) {
  throw std::runtime_error("line " + std::to_string(line) + ": " + message);
}

// Splits a line into words; a quoted word may hold spaces.
std::vector<std::string> split(const std::string& text, int line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
    } else if (text[i] == '"') {
      size_t end = text.find('"', i + 1);
      if (end == std::string::npos) fail(line, "unterminated quote");
      words.push_back(text.substr(i, end - i + 1));
      i = end + 1;
    } else {
      size_t end = text.find_first_of(" \t", i);
      if (end == std::string::npos) end = text.size();
      words.push_back(text.substr(i, end - i));
      i = end;
    }
  }
  return words;
}

uint32_t number(const std::string& word, int line) {
  if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos) fail(line, "not a number: " + word);
  return static_cast<uint32_t>(std::stoul(word));
}

// A quoted name, "NAME{a..b}" expanded to NAMEa .. NAMEb.
std::vector<std::string> names(const std::string& word, int line) {
  if (word.size() < 2 || word.front() != '"' || word.back() != '"') fail(line, "not a quoted name: " + word);
  const std::string text = word.substr(1, word.size() - 2);
  const size_t open = text.find('{');
  if (open == std::string::npos) return {text};
  const size_t dots = text.find("..", open);
  const size_t close = text.find('}', open);
  if (dots == std::string::npos || close == std::string::npos || dots > close || close + 1 != text.size()) {
    fail(line, "malformed range: " + word);
  }
  const uint32_t first = number(text.substr(open + 1, dots - open - 1), line);
  const uint32_t last = number(text.substr(dots + 2, close - dots - 2), line);
  if (first > last) fail(line, "empty range: " + word);
  std::vector<std::string> result;
  for (uint32_t n = first; n <= last; ++n) result.push_back(text.substr(0, open) + std::to_string(n));
  return result;
}

tTerminal& find(tTopography& topography, const std::string& name, int line) {
  for (tTerminal& t : topography.terminals) {
    if (t.name == name) return t;
  }
  fail(line, topography.name + " has no terminal " + name);
}

std::vector<tTopography> readTable(std::istream& in) {
  std::vector<tTopography> topographies;
  std::map<std::string, size_t> byName;
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    const std::vector<std::string> w = split(text.substr(0, text.find('#')), line);
    if (w.empty()) continue;
    if (w[0] == "topography") {
      if (w.size() != 2 && !(w.size() == 4 && w[2] == "from")) fail(line, "topography NAME [from BASE]");
      if (byName.count(w[1]) != 0) fail(line, "topography listed twice: " + w[1]);
      tTopography next;
      if (w.size() == 4) {
        auto base = byName.find(w[3]);
        if (base == byName.end()) fail(line, "unknown base " + w[3]);
        next = topographies[base->second];
      }
      next.name = w[1];
      next.expectedCount = -1;
      byName[w[1]] = topographies.size();
      topographies.push_back(next);
      continue;
    }
    if (topographies.empty()) fail(line, "no topography begun");
    tTopography& t = topographies.back();
    if (w[0].front() == '"') {
      if (w.size() != 2) fail(line, "\"name\" ID");
      uint32_t id = number(w[1], line);
      for (const std::string& name : names(w[0], line)) {
        for (const tTerminal& existing : t.terminals) {
          if (existing.name == name) fail(line, "terminal listed twice: " + name);
        }
        t.terminals.push_back(tTerminal{name, id++});
      }
    } else if (w[0] == "prefix") {
      if (w.size() != 3) fail(line, "prefix \"OLD\" \"NEW\"");
      const std::string from = names(w[1], line).at(0);
      const std::string to = names(w[2], line).at(0);
      bool renamed = false;
      for (tTerminal& terminal : t.terminals) {
        if (terminal.name.compare(0, from.size(), from) == 0) {
          terminal.name = to + terminal.name.substr(from.size());
          renamed = true;
        }
      }
      if (!renamed) fail(line, "no name begins with " + from);
    } else if (w[0] == "remove") {
      if (w.size() < 2) fail(line, "remove \"name\" ...");
      for (size_t i = 1; i < w.size(); ++i) {
        for (const std::string& name : names(w[i], line)) {
          const tTerminal& victim = find(t, name, line);
          t.terminals.erase(t.terminals.begin() + (&victim - t.terminals.data()));
        }
      }
    } else if (w[0] == "id") {
      if (w.size() < 3) fail(line, "id ID \"name\" ...");
      const uint32_t id = number(w[1], line);
      for (size_t i = 2; i < w.size(); ++i) {
        uint32_t next = id;
        for (const std::string& name : names(w[i], line)) find(t, name, line).id = next++;
      }
    } else if (w[0] == "graph") {
      if (w.size() < 3) fail(line, "graph WORD WORD ...");
      t.graph.clear();
      for (size_t i = 1; i < w.size(); ++i) t.graph.push_back(number(w[i], line));
    } else if (w[0] == "count") {
      if (w.size() != 2) fail(line, "count N");
      t.expectedCount = number(w[1], line);
      if (t.terminals.size() != static_cast<size_t>(t.expectedCount)) {
        fail(line, t.name + " has " + std::to_string(t.terminals.size()) + " terminals, not " + w[1]);
      }
    } else {
      fail(line, "unknown line: " + w[0]);
    }
  }
  for (const tTopography& t : topographies) {
    if (t.expectedCount < 0) fail(line, t.name + " states no count");
    if (t.graph.size() < 2) fail(line, t.name + " has no graph words");
  }
  if (topographies.empty()) fail(line, "no topography");
  return topographies;
}

void putWord(std::vector<uint8_t>& out, uint32_t word) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(word >> (8 * i)));
}

std::vector<uint8_t> expanded(const tTopography& t) {
  std::vector<uint8_t> out;
  putWord(out, 1);
  putWord(out, 0);
  putWord(out, static_cast<uint32_t>(t.terminals.size()));
  for (const tTerminal& terminal : t.terminals) {
    putWord(out, static_cast<uint32_t>(terminal.name.size()));
    out.insert(out.end(), terminal.name.begin(), terminal.name.end());
    putWord(out, terminal.id);
  }
  for (uint32_t word : t.graph) putWord(out, word);
  return out;
}

std::vector<uint8_t> compressed(const std::vector<uint8_t>& bytes) {
  uLongf length = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<uint8_t> out(length);
  if (compress2(out.data(), &length, bytes.data(), static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) != Z_OK) {
    throw std::runtime_error("zlib failed");
  }
  out.resize(length);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: qx_topography_blobs <terminal table> <output .cpp> <summary>\n";
    return 2;
  }
  try {
    std::ifstream table(argv[1]);
    if (!table) throw std::runtime_error(std::string("cannot read ") + argv[1]);
    const std::vector<tTopography> topographies = readTable(table);

    std::ostringstream unit;
    std::ostringstream summary;
    unit << "// Generated by qx_topography_blobs from the terminal table; do not edit.\n"
         << "#include \"topography/topographyBlobs.h\"\n\nnamespace nQXSLD110 {\n";
    for (const tTopography& t : topographies) {
      const std::vector<uint8_t> plain = expanded(t);
      const std::vector<uint8_t> blob = compressed(plain);
      unit << "\nnamespace {\nconst unsigned char k" << t.name << "Bytes[] = {";
      for (size_t i = 0; i < blob.size(); ++i) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X,", static_cast<unsigned>(blob[i]));
        unit << (i % 12 == 0 ? "\n    " : " ") << byte;
      }
      unit << "\n};\n}  // namespace\n\nextern const tTopographyBlob k" << t.name << "TopographyBlob = {k" << t.name
           << "Bytes, " << blob.size() << "u, " << plain.size() << "u};\n";
      summary << t.name << ": " << t.terminals.size() << " terminals, blob " << blob.size() << " bytes, size word "
              << plain.size() << "\n";
    }
    unit << "\n}  // namespace nQXSLD110\n";

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << unit.str();
    std::ofstream notes(argv[3], std::ios::trunc);
    notes << summary.str();
    if (!out || !notes) throw std::runtime_error("cannot write the output");
  } catch (const std::exception& e) {
    std::cerr << argv[1] << ": " << e.what() << "\n";
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
