// The rows of a TAB-separated data file, for tests and models that read the project's data files
// themselves rather than through the program.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

// The lines of the file at path, split at TAB, after its first line when skipHeader; none when
// the file cannot be read.
inline std::vector<std::vector<std::string>> TsvRows(const std::string& path, bool skipHeader) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  if (skipHeader) std::getline(file, line);
  while (std::getline(file, line)) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

}  // namespace testsupport
