/*
 * Turns written bytes into console text, holding back a trailing unfinished UTF-8 sequence until a
 * later write completes it.
 */
#include "console.h"

#include "utf8.h"

namespace cli {

std::u16string ConsoleText(std::string_view bytes, std::string& pending) {
  std::string whole = pending;
  whole += bytes;
  const std::size_t finished = whole.size() - unicode::UnfinishedSequenceLength(whole);
  pending = whole.substr(finished);
  whole.resize(finished);
  return unicode::DecodeUtf8Lossy(whole);
}

}  // namespace cli
