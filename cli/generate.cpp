/*
 * Reads the values of the --generate options into numbers, turns the options into a
 * lookup::TTestNumberRequest, and writes the requested numbers. Each reader returns nothing for
 * text it refuses, so a caller can report that option and stop. RequestOf fills each missing
 * option with its default. GenerateError then checks the resulting request, and only a request it
 * accepts should go to RunGenerate.
 */
#include "generate.h"

#include <charconv>

namespace cli {
namespace {

// text as a whole number of digits only, or nothing: no sign, no blank, no overflow.
std::optional<std::uint64_t> WholeNumber(std::string_view text) noexcept {
  // std::from_chars accepts neither '+' nor a leading blank, but the first-character check turns
  // all of these away before parsing, so only a leading digit gets through.
  if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
  std::uint64_t number = 0;
  const char* const end = text.data() + text.size();
  // Parsing into a 64-bit value reports a number too large as an error instead of wrapping it.
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  // A parse that stops early, as at "7 " or "0x10", leaves trailing characters, so stop != end
  // refuses the text.
  if (stop != end || error != std::errc()) return std::nullopt;
  return number;
}

// True when every character of text is an ASCII digit; true for the empty text.
bool AllDigits(std::string_view text) noexcept {
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The value of a field of digits known to be digits. FieldValue("0229") == 229.
int FieldValue(std::string_view digits) noexcept {
  int value = 0;
  // Callers pass at most six digits, so the int cannot overflow.
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

std::optional<std::uint64_t> CountOption(std::string_view text) noexcept {
  const auto count = WholeNumber(text);
  if (!count || *count > kMostTestNumbers) return std::nullopt;
  return count;
}

std::optional<TRegionOption> RegionOption(std::string_view text) noexcept {
  const std::size_t digits = text.size();
  if ((digits != 2 && digits != 4 && digits != 6) || !AllDigits(text)) return std::nullopt;
  // The digits are read as a number and then padded with zeros to six digits: "1101" reads as
  // 1101, and two more multiplications by 10 give 110100. "11" gives 110000.
  std::uint32_t code = static_cast<std::uint32_t>(FieldValue(text));
  for (std::size_t i = digits; i < 6; ++i) code *= 10;
  return TRegionOption{code, static_cast<std::uint8_t>(digits)};
}

std::optional<std::int32_t> DayOption(std::string_view text) noexcept {
  // Where the month and the day start: after dashes, or right after the year.
  const bool dashed = text.size() == 10 && text[4] == '-' && text[7] == '-';
  // A ten-character text counts as dashed only with '-' at offsets 4 and 7. Any other length
  // except 8 is refused, so "2000/01/01" and "2000-1-01" fail here.
  if (!dashed && text.size() != 8) return std::nullopt;
  const std::string_view year = text.substr(0, 4);
  const std::string_view month = text.substr(dashed ? 5 : 4, 2);
  const std::string_view day = text.substr(dashed ? 8 : 6, 2);
  // A field such as "-1" in "2000--1-01" passes the dash check but fails this one.
  if (!AllDigits(year) || !AllDigits(month) || !AllDigits(day)) return std::nullopt;
  const int y = FieldValue(year);
  const int m = FieldValue(month);
  const int d = FieldValue(day);
  // The digit checks only confirm the format. IsValidDate refuses a zero year, a thirteenth month
  // or a day the month lacks.
  if (!ascidnum::IsValidDate(y, m, d)) return std::nullopt;
  return ascidnum::DaysSince18991230(y, m, d);
}

std::optional<TBornRange> BornOption(std::string_view text) noexcept {
  // Only the first ".." splits the text. In "a...b" the TO part keeps a leading '.', and a second
  // ".." stays inside TO; DayOption then refuses either.
  const std::size_t dots = text.find("..");
  if (dots == std::string_view::npos) {
    const auto day = DayOption(text);
    if (!day) return std::nullopt;
    return TBornRange{day, day};
  }
  TBornRange range;
  const std::string_view from = text.substr(0, dots);
  const std::string_view to = text.substr(dots + 2);
  // The assignment stores the parsed day and tests it in one step. An empty side leaves that end
  // as nothing, so ".." alone gives a range with neither end.
  if (!from.empty() && !(range.from = DayOption(from))) return std::nullopt;
  if (!to.empty() && !(range.to = DayOption(to))) return std::nullopt;
  return range;
}

std::optional<ascidnum::TSex> SexOption(std::string_view text) noexcept {
  if (text == "male") return ascidnum::TSex::sexMale;
  if (text == "female") return ascidnum::TSex::sexFemale;
  return std::nullopt;
}

std::optional<std::uint64_t> SeedOption(std::string_view text) noexcept {
  return WholeNumber(text);
}

std::int32_t DefaultBornFrom() noexcept { return ascidnum::DaysSince18991230(1980, 1, 1); }

lookup::TTestNumberRequest RequestOf(const TGenerateOptions& options, std::int32_t today,
                                     std::uint64_t randomSeed) noexcept {
  lookup::TTestNumberRequest request;
  // Without --region, the request's region fields keep their defaults.
  if (options.region) {
    request.region = options.region->code;
    request.regionDigits = options.region->digits;
  }
  request.bornFrom = options.bornFrom.value_or(DefaultBornFrom());
  request.bornTo = options.bornTo.value_or(today);
  request.sex = options.sex;
  request.seed = options.seed.value_or(randomSeed);
  return request;
}

std::optional<std::string> GenerateError(const TGenerateOptions& options,
                                         const lookup::TTestNumberRequest& request) {
  const std::string from = lookup::DateText(request.bornFrom);
  const std::string to = lookup::DateText(request.bornTo);
  // The order matters. A range made backwards by the default end (today) is named first, then one
  // made backwards by the default start. When both ends were given, lookup::TestNumberRequestError
  // gives its own message.
  if (request.bornFrom > request.bornTo && !options.bornTo) {
    return "the birth dates run backwards: " + from + " comes after today, " + to +
           ", the end of --born when it gives none";
  }
  if (request.bornFrom > request.bornTo && !options.bornFrom) {
    return "the birth dates run backwards: " + from +
           ", the start of --born when it gives none, comes after " + to;
  }
  return lookup::TestNumberRequestError(request);
}

int RunGenerate(const lookup::TTestNumberRequest& request, std::uint64_t count, TSink& out,
                TSink& err) {
  TMessages messages(err);
  TBufferedOutput output(out, messages);
  lookup::TTestNumbers numbers(request);
  std::string& buffer = output.Buffer();
  // Stopped() ends the loop after a failed write, so no more numbers are generated. Each number
  // adds 19 bytes: 18 characters and an LF.
  for (std::uint64_t i = 0; i < count && !output.Stopped(); ++i) {
    const std::array<char, 18> number = numbers.Next();
    buffer.append(number.data(), number.size());
    buffer += '\n';
    output.WriteWhenFull();
  }
  // This flushes whatever is left. With count 0 the buffer is empty and nothing reaches out.
  output.Write();
  return output.ExitStatus();
}

}  // namespace cli
