// A second statement of how the region history is read as at a birth, written plainly from the
// rules over the data files themselves (not the embedded form), sharing no code with the
// program. Simple rather than fast.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace model {

// The region fields of a batch record for one code and birth month.
struct TRegionFields {
  std::optional<std::string> atBirth;  // region_at_birth, UTF-8; nothing for an unknown code
  std::optional<std::string> dated;    // region_dated: "at_birth", "later", "earlier", "undated"
  std::optional<std::string> now;      // region_now; nothing when not in force now
};

class THistory {
 public:
  // Reads region-history.tsv, region-undated.tsv and region-editions.txt in dataDirectory; an
  // unreadable or empty file leaves the model empty, which its user must check.
  explicit THistory(const std::string& dataDirectory);

  bool Empty() const { return lists_.empty() || rows_.empty(); }

  // The fields for a code of six digits and a birth in month of year (years 1 to 9999).
  TRegionFields FieldsOf(const std::string& code, int year, int month) const;

  // Every code of the dated and the undated rows.
  std::vector<std::string> Codes() const;
  // The labels YYYYMM of the timeline's lists.
  const std::vector<std::string>& Lists() const { return lists_; }

 private:
  struct TRow {
    std::string name;
    std::string first;
    std::string last;  // "current" for the newest list
  };
  std::vector<std::string> lists_;
  std::map<std::string, std::vector<TRow>> rows_;  // by code, in the file's order
  std::map<std::string, std::string> undated_;
};

}  // namespace model
