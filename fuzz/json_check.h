// A strict reader of one JSON object, for the batch target to check each JSON record with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

enum class TJsonKind : std::uint8_t { string, number, boolean, null, composite };

// One member of an object. value holds a string's decoded UTF-8, the text of a number or of
// true, false or null, and the JSON text of a nested object or array.
struct TJsonMember {
  std::string name;
  TJsonKind kind;
  std::string value;
};

// The members of json, in order, when json is exactly one JSON object by RFC 8259 (whitespace
// allowed between tokens, nothing else around it) with no name repeated in any object; nothing
// otherwise. Strings must be well-formed UTF-8 without raw control characters, and a \u escape
// of a surrogate must be one half of a pair. Objects and arrays nest at most 32 deep.
// ReadJsonObject(R"({"a":"\u00e9","b":[1,2.5e3]})") gives {a, string, "é"} and {b, composite,
// "[1,2.5e3]"}.
std::optional<std::vector<TJsonMember>> ReadJsonObject(std::string_view json);

}  // namespace fuzz
