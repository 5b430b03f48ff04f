/*
 * Reads the list labels, the dated rows by code and the undated names from three data files, then
 * answers the region fields for a code and birth month. FieldsOf first finds the list in force at
 * the birth month. It then takes the row whose span covers that list; failing that, the first row
 * that starts later; failing that, the last row. The current name comes from the row ending in
 * "current". The constructor fills everything, and FieldsOf needs lists_ non-empty because it
 * starts from lists_.front(), so callers check Empty() first.
 */
#include "history_model.h"

#include <cstdio>

#include "TsvRows.h"

namespace model {
namespace {

using testsupport::TsvRows;

// A month as a label YYYYMM, four digits of year always. Label(1, 1) == "000101".
std::string Label(int year, int month) {
  // Sixteen bytes hold four-digit years and two-digit months with room to spare.
  char label[16];
  std::snprintf(label, sizeof label, "%04d%02d", year, month);
  return label;
}

// Labels compare as text; "current" comes after every label.
bool NotAfter(const std::string& a, const std::string& b) {
  if (b == "current") return true;
  if (a == "current") return false;
  return a <= b;
}

}  // namespace

THistory::THistory(const std::string& dataDirectory) {
  for (const auto& fields : TsvRows(dataDirectory + "/region-editions.txt", false)) {
    lists_.push_back(fields.at(0));
  }
  for (const auto& fields : TsvRows(dataDirectory + "/region-history.tsv", true)) {
    rows_[fields.at(0)].push_back(TRow{fields.at(1), fields.at(2), fields.at(3)});
  }
  for (const auto& fields : TsvRows(dataDirectory + "/region-undated.tsv", true)) {
    undated_[fields.at(0)] = fields.at(1);
  }
}

TRegionFields THistory::FieldsOf(const std::string& code, int year, int month) const {
  TRegionFields fields;
  const auto rows = rows_.find(code);
  if (rows == rows_.end()) {
    const auto undated = undated_.find(code);
    if (undated != undated_.end()) {
      fields.atBirth = undated->second;
      fields.dated = "undated";
    }
    return fields;
  }
  // The list in force: the latest not after the birth month, or the first one.
  const std::string birth = Label(year, month);
  // With lists "198001" and "199912", a birth in 1979-12 ("197912") is before both, so the first
  // list counts.
  std::string list = lists_.front();
  for (const std::string& label : lists_) {
    // Keeps the last label in file order that is not after the birth. This is the latest only when
    // the file lists labels in ascending order.
    if (label <= birth) list = label;
  }
  for (const TRow& row : rows->second) {
    if (NotAfter(row.first, list) && NotAfter(list, row.last)) {
      fields.atBirth = row.name;
      fields.dated = "at_birth";
      break;
    }
  }
  for (const TRow& row : rows->second) {
    // Once atBirth is set, the condition fails, so only the first later-starting row in file order
    // is taken.
    if (!fields.atBirth && !NotAfter(row.first, list)) {
      fields.atBirth = row.name;
      fields.dated = "later";
    }
  }
  // Every row ended before the list in force, so the last row in file order stands for the birth.
  if (!fields.atBirth) {
    fields.atBirth = rows->second.back().name;
    fields.dated = "earlier";
  }
  for (const TRow& row : rows->second) {
    // If several rows end in "current", the last one in file order wins.
    if (row.last == "current") fields.now = row.name;
  }
  return fields;
}

std::vector<std::string> THistory::Codes() const {
  std::vector<std::string> codes;
  for (const auto& [code, rows] : rows_) codes.push_back(code);
  for (const auto& [code, name] : undated_) codes.push_back(code);
  return codes;
}

}  // namespace model
