// The two ways the batch writes bytes into its output: as a JSON string and as a TSV cell. Both
// keep every byte recoverable and no control character or byte that is no text raw.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// Appends bytes as a JSON string with its quotes. Control characters (U+0000 to U+001F, U+007F to
// U+009F), the quote and the backslash are escaped; other UTF-8 is copied; each byte that starts no
// UTF-8 sequence becomes U+FFFD. AppendJsonString(out, "a\tb") appends "\"a\\tb\"".
void AppendJsonString(std::string& out, std::string_view bytes);

// Appends bytes as AppendJsonString does, without the quotes, so that a string can be written in
// pieces; a piece must not end inside a UTF-8 sequence. AppendJsonStringPiece(out, "a\"") appends
// "a\\\"".
void AppendJsonStringPiece(std::string& out, std::string_view bytes);

// Appends bytes as one TSV cell that a TAB or line break inside cannot split: the backslash, TAB,
// CR and LF become \\ \t \r \n, every other byte of a control character and every byte that starts
// no UTF-8 sequence becomes \xHH; other UTF-8 is copied. A cell may be written in pieces that do
// not end inside a UTF-8 sequence. AppendTsvCell(out, "a\tb\xFF") appends "a\\tb\\xFF".
void AppendTsvCell(std::string& out, std::string_view bytes);

}  // namespace cli
