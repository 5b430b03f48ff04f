#include "place_names.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace veskaro {
namespace {

using regionhistory::TPlaceName;

// A name by its parts' places in the embedded text: equal parts are equal names.
struct TPartsKey {
  const char* data[3];
  std::size_t size[3];
  bool operator==(const TPartsKey& other) const noexcept {
    for (std::size_t i = 0; i < 3; ++i) {
      if (data[i] != other.data[i] || size[i] != other.size[i]) return false;
    }
    return true;
  }
};

TPartsKey KeyOf(const TPlaceName& name) noexcept {
  TPartsKey key{};
  for (std::size_t i = 0; i < name.partCount; ++i) {
    key.data[i] = name.parts[i].data();
    key.size[i] = name.parts[i].size();
  }
  return key;
}

// Mixes the parts' addresses, which are far apart multiples of small numbers, into all bits.
struct TPartsKeyHash {
  std::size_t operator()(const TPartsKey& key) const noexcept {
    std::uint64_t hash = 0;
    for (const char* data : key.data)
      hash = (hash ^ reinterpret_cast<std::uintptr_t>(data)) * 0x9E3779B97F4A7C15u;
    return static_cast<std::size_t>(hash ^ (hash >> 29));
  }
};

// Every name of the dated and the undated rows, each whole and followed by a NUL.
class TWholeNames {
 public:
  TWholeNames() {
    struct TPlace {
      TPartsKey key;
      std::size_t start;
      std::size_t size;
    };
    std::vector<TPlace> places;
    const auto add = [&](const regionhistory::TStoredName& stored) {
      const TPlaceName name = regionhistory::PlaceNameOf(stored);
      const std::size_t start = text_.size();
      regionhistory::AppendPlaceName(text_, name);
      places.push_back({KeyOf(name), start, text_.size() - start});
      text_ += '\0';
    };
    for (std::size_t i = 0; i < regionhistory::kDatedRowCount; ++i)
      add(regionhistory::kDatedRows[i].name);
    for (std::size_t i = 0; i < regionhistory::kUndatedRowCount; ++i)
      add(regionhistory::kUndatedRows[i].name);
    // The text is complete: its bytes stay where they are from now on.
    names_.reserve(2 * places.size());
    for (const TPlace& place : places)
      names_.try_emplace(place.key, veskaro_string{text_.data() + place.start, place.size});
  }

  veskaro_string Find(const TPlaceName& name) const noexcept {
    const auto found = names_.find(KeyOf(name));
    return found == names_.end() ? veskaro_string{nullptr, 0} : found->second;
  }

 private:
  std::string text_;
  std::unordered_map<TPartsKey, veskaro_string, TPartsKeyHash> names_;
};

}  // namespace

veskaro_string WholeName(const TPlaceName& name) {
  // Made at the first call and never destroyed, so that its strings outlive every caller.
  static const TWholeNames* const names = new TWholeNames();
  return names->Find(name);
}

}  // namespace veskaro
