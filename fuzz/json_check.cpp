/*
 * Reads one JSON object by recursive descent over a single cursor, at_, into the view.
 * ReadJsonObject skips whitespace, calls ReadObject at depth 0, then requires that nothing but
 * whitespace is left. ReadObject and ReadArray call ReadValue for each element. ReadValue picks a
 * branch by the first character and stores the kind and either a string's decoded bytes or the
 * exact text it consumed. The cursor moves only on a successful take, and every false return ends
 * the whole read.
 */
#include "json_check.h"

#include "fuzz_support.h"

namespace fuzz {
namespace {

// ReadObject and ReadArray refuse when depth exceeds this. The outer object is depth 0, so a
// container nested 33 levels below it is refused.
constexpr int kMaxDepth = 32;

// Reads JSON from the start of text; each Read function consumes what it accepts and answers
// false at the first thing that does not belong there.
class TJsonReader {
 public:
  explicit TJsonReader(std::string_view text) : text_(text) {}

  bool AtEnd() const { return at_ == text_.size(); }

  // Only the four RFC 8259 whitespace bytes count, so a leading \v makes the document fail.
  void SkipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  bool ReadObject(std::vector<TJsonMember>& members, int depth) {
    if (depth > kMaxDepth || !Take('{')) return false;
    SkipSpace();
    if (Take('}')) return true;
    do {
      TJsonMember member;
      SkipSpace();
      if (!ReadString(member.name)) return false;
      SkipSpace();
      if (!Take(':')) return false;
      for (const TJsonMember& earlier : members) {
        if (earlier.name == member.name) return false;
      }
      if (!ReadValue(member.kind, member.value, depth)) return false;
      members.push_back(std::move(member));
      SkipSpace();
    } while (Take(','));
    return Take('}');
  }

 private:
  // Every kind except string falls through to the assign below, which stores the raw span from the
  // first non-space character to the cursor. A string returns early, so its value holds only the
  // decoded bytes.
  bool ReadValue(TJsonKind& kind, std::string& value, int depth) {
    SkipSpace();
    const std::size_t start = at_;
    // At the end of the text, '\0' falls to the number branch, and ReadNumber then fails for lack
    // of a digit.
    const char next = at_ < text_.size() ? text_[at_] : '\0';
    bool read = false;
    if (next == '{') {
      // A nested object's members are read only to validate them and are then dropped; its raw
      // text is what the caller keeps.
      std::vector<TJsonMember> nested;
      kind = TJsonKind::composite;
      read = ReadObject(nested, depth + 1);
    } else if (next == '[') {
      kind = TJsonKind::composite;
      read = ReadArray(depth + 1);
    } else if (next == '"') {
      kind = TJsonKind::string;
      return ReadString(value);
    } else if (next == 't' || next == 'f') {
      kind = TJsonKind::boolean;
      // This branch catches "tru" and also a word such as "trueish", whose tail later fails where
      // a ',' or '}' is expected.
      read = TakeWord("true") || TakeWord("false");
    } else if (next == 'n') {
      kind = TJsonKind::null;
      read = TakeWord("null");
    } else {
      kind = TJsonKind::number;
      read = ReadNumber();
    }
    value.assign(text_.substr(start, at_ - start));
    return read;
  }

  bool ReadArray(int depth) {
    if (depth > kMaxDepth || !Take('[')) return false;
    SkipSpace();
    if (Take(']')) return true;
    do {
      TJsonKind kind;
      std::string value;
      if (!ReadValue(kind, value, depth)) return false;
      SkipSpace();
    } while (Take(','));
    return Take(']');
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  bool ReadNumber() {
    Take('-');
    if (!Take('0')) {
      // Without a leading 0, a digit is required here, so "-" and ".5" fail. "01" passes this step
      // as 0, and the stray 1 then fails in the caller.
      if (!IsDigitAt(at_) || text_[at_] == '0') return false;
      SkipDigits();
    }
    // A dot needs at least one digit after it, so "1." is refused.
    if (Take('.') && !SkipDigits()) return false;
    if (Take('e') || Take('E')) {
      if (!Take('+')) Take('-');
      if (!SkipDigits()) return false;
    }
    return true;
  }

  bool ReadString(std::string& decoded) {
    if (!Take('"')) return false;
    while (at_ < text_.size()) {
      const unsigned char byte = static_cast<unsigned char>(text_[at_]);
      if (byte == '"') {
        ++at_;
        return true;
      }
      // Raw control bytes below 0x20, tab included, are refused. Byte 0x7F is accepted.
      if (byte < 0x20) return false;
      if (byte == '\\') {
        ++at_;
        if (!ReadEscape(decoded)) return false;
        continue;
      }
      // Raw bytes are copied one well-formed sequence at a time, so overlong forms (C0 80),
      // encoded surrogates (ED A0 80) and cut-off sequences are refused.
      const std::size_t length = WellFormedLength(text_.substr(at_));
      if (length == 0) return false;
      decoded.append(text_.substr(at_, length));
      at_ += length;
    }
    return false;
  }

  // The part of an escape after its backslash.
  bool ReadEscape(std::string& decoded) {
    // The two views are parallel by index: 'n' is at index 5 in both, which maps it to '\n'.
    static constexpr std::string_view kSimple = "\"\\/bfnrt";
    static constexpr std::string_view kMeaning = "\"\\/\b\f\n\r\t";
    if (at_ == text_.size()) return false;
    const std::size_t simple = kSimple.find(text_[at_]);
    if (simple != std::string_view::npos) {
      decoded += kMeaning[simple];
      ++at_;
      return true;
    }
    // The value must start at zero because ReadHex4 shifts digits into it.
    char32_t unit = 0;
    if (!Take('u') || !ReadHex4(unit)) return false;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      char32_t low = 0;
      // A high half must be followed at once by an escaped low half. D83D DE00 gives 0x10000 +
      // (0x3D << 10) + 0x200 = 0x1F600.
      if (!Take('\\') || !Take('u') || !ReadHex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    AppendUtf8Of(decoded, unit);
    return true;
  }

  bool ReadHex4(char32_t& value) {
    static constexpr std::string_view kHex = "0123456789abcdef";
    for (int i = 0; i < 4; ++i) {
      if (at_ == text_.size()) return false;
      const char c = text_[at_];
      const std::size_t digit =
          kHex.find(c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c);
      if (digit == std::string_view::npos) return false;
      value = value << 4 | static_cast<char32_t>(digit);
      ++at_;
    }
    return true;
  }

  bool IsDigitAt(std::size_t at) const {
    return at < text_.size() && text_[at] >= '0' && text_[at] <= '9';
  }

  // Skips a run of digits; false when there is none.
  bool SkipDigits() {
    const std::size_t start = at_;
    while (IsDigitAt(at_)) ++at_;
    return at_ > start;
  }

  bool Take(char c) {
    if (at_ == text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }

  // substr clamps at the end of the text, so a tail shorter than word compares unequal. The cursor
  // only moves on a match, so it never passes the end.
  bool TakeWord(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<std::vector<TJsonMember>> ReadJsonObject(std::string_view json) {
  TJsonReader reader(json);
  std::vector<TJsonMember> members;
  reader.SkipSpace();
  if (!reader.ReadObject(members, 0)) return std::nullopt;
  reader.SkipSpace();
  // This step refuses anything after the object, such as a second object, a stray brace or a NUL
  // byte.
  if (!reader.AtEnd()) return std::nullopt;
  return members;
}

}  // namespace fuzz
