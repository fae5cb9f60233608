/*
 * Reads a text file line by line into one struct, where the first word of each line decides which
 * field the rest fills. The current-set lines also set the group counts, which the tests then use
 * to size their own sets. Callers must check the loaded flag before using the data: it turns true
 * only after the last line, so a file that does not open, an unknown group name or a measurement
 * index out of range returns it false, with whatever was read up to then.
 */
#pragma once
// The golden vectors of the self-calibration computation
// (golden/selfCalGolden<model>.txt, written by golden/selfCalGolden.py):
// inputs, the current set as the computation leaves it, and the new set.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qxdmm20/selfCalV31xDataStructures.h"
#include "qxdmm20/selfCalV31xImplementation.h"

namespace qxtest {

struct tSelfCalGolden {
  bool loaded = false;
  int32_t magic = 0;
  double vRef = 0;
  double rRef100uA = 0;
  double rRef10uA = 0;
  int32_t counts[nQXDMM220::kSelfCalGroupCount] = {};
  std::vector<nQXDMM220::tSelfCalConstant> cur[nQXDMM220::kSelfCalGroupCount];
  std::vector<nQXDMM220::tSelfCalConstant> scaled[nQXDMM220::kSelfCalGroupCount];
  std::vector<nQXDMM220::tSelfCalConstant> expected[nQXDMM220::kSelfCalGroupCount];
  std::vector<double> meas[nQXDMM220::kSelfCalMeasurementEntries];
};

// `model` is "V31A" or "V31B"; `loaded` false when the file cannot be read.
inline tSelfCalGolden loadSelfCalGolden(const std::string& model) {
  // The position of a name is the group index used for all the arrays, so the order must match the
  // library's group numbering: "DCI" is found at 2.
  static const char* const kGroups[] = {"DCV", "ACV", "DCI", "ACI", "R2W", "R4W", "ACDC"};
  tSelfCalGolden g;
  std::ifstream in(std::string(QX_GOLDEN_DIR) + "/selfCalGolden" + model + ".txt");
  if (!in) return g;
  // strtod also accepts hexadecimal floats, inf and nan, which extracting a double from a stream
  // does not handle portably.
  auto number = [](const std::string& text) { return std::strtod(text.c_str(), nullptr); };
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string tag;
    fields >> tag;
    if (tag == "magic") {
      fields >> g.magic;
    } else if (tag == "vRef" || tag == "rRef100uA" || tag == "rRef10uA") {
      std::string v;
      fields >> v;
      (tag == "vRef" ? g.vRef : tag == "rRef100uA" ? g.rRef100uA : g.rRef10uA) = number(v);
    } else if (tag == "cur" || tag == "scaled" || tag == "new") {
      std::string group, s, o, az;
      int index = 0;
      fields >> group >> index >> s >> o >> az;
      int gr = 0;
      while (gr < nQXDMM220::kSelfCalGroupCount && group != kGroups[gr]) ++gr;
      if (gr == nQXDMM220::kSelfCalGroupCount) return g;
      auto& list = tag == "cur" ? g.cur[gr] : tag == "scaled" ? g.scaled[gr] : g.expected[gr];
      // Entries are appended, so the lines of a group must stand in the file in index order.
      list.push_back({number(s), number(o), number(az)});
      if (tag == "cur") g.counts[gr] = static_cast<int32_t>(list.size());
    } else if (tag == "meas") {
      int k = 0;
      fields >> k;
      if (k < 0 || k >= nQXDMM220::kSelfCalMeasurementEntries) return g;
      std::string v;
      while (fields >> v) g.meas[k].push_back(number(v));
    }
  }
  g.loaded = true;
  return g;
}

}  // namespace qxtest
