// The ways the tool writes bytes that it was given: as a JSON string and as a TSV cell in the
// batch's output, and as part of a message. None lets a control character or a byte that is no
// text through raw.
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

// Appends bytes as one CSV cell of comma-separated output, as RFC 4180 writes it: in quotes, with
// each quote doubled, when they hold a comma, a quote, CR or LF; else as they stand. Any other
// byte is copied. AppendCsvCell(out, "a,\"b\"") appends "\"a,\"\"b\"\"\"".
void AppendCsvCell(std::string& out, std::string_view bytes);

// Appends bytes for a message, as AppendTsvCell does but with a backslash as it stands, so that a
// Windows path reads as typed: TAB, CR and LF become \t \r \n, every other control character
// (C0, DEL, C1), each byte of a character that shows nothing or reorders the text around it (the
// bidirectional controls, zero-width and other invisible format characters, the line and
// paragraph separators) and every byte that starts no UTF-8 sequence \xHH; other UTF-8 is copied.
// So a name in a message can neither send the terminal a command, nor split the message's line,
// nor read otherwise than it is. AppendMessageText(out, "a\x1B[2J\\b.txt") appends
// "a\\x1B[2J\\b.txt"; AppendMessageText(out, "\xE2\x80\xAEtxt") appends "\\xE2\\x80\\xAEtxt".
void AppendMessageText(std::string& out, std::string_view bytes);

}  // namespace cli
