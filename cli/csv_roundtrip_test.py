"""Checks tovrand-lookup --batch --csv against Python's csv module on a tricky file: every row's
cells come back as csv.reader reads them in the input, followed by the check's fields."""

import csv
import io
import subprocess
import sys
import tempfile
import unittest

TOOL = sys.argv.pop(1) if len(sys.argv) > 1 else "tovrand-lookup"

# The number cell and what the check says of it: valid, reason.
NUMBERS = [
    ("11010519491231002X", "true", ""),
    ("110105194912310021", "false", "checksum"),
    ("110101000101120", "true", ""),
    ("12 3", "false", "length"),
    ("", "false", "length"),
]
# Cells that CSV must quote or keep as they are.
NAMES = ['Smith, J', 'say "hi"', "two\r\nlines", "one\nline", "中文；名", " blank ", '"', ";", ""]


def tricky_rows():
    rows = [["name", "id", "amount, in ¥"]]
    for i, name in enumerate(NAMES):
        number = NUMBERS[i % len(NUMBERS)][0]
        rows.append([name, number, "1,5" if i % 2 else str(i)])
    return rows


def run(data, *options):
    with tempfile.NamedTemporaryFile(suffix=".csv") as file:
        file.write(data)
        file.flush()
        result = subprocess.run([TOOL, "--batch", "--csv", *options, file.name],
                                capture_output=True, check=False)
    return result


class CsvRoundTrip(unittest.TestCase):
    def check_output(self, rows, output, fields):
        read = list(csv.reader(io.StringIO(output.decode("utf-8"), newline="")))
        self.assertEqual(read[0], rows[0] + fields)
        self.assertEqual(len(read), len(rows))
        expected = {number: (valid, reason) for number, valid, reason in NUMBERS}
        for row, out in zip(rows[1:], read[1:]):
            self.assertEqual(out[:len(row)], row)
            self.assertEqual(out[len(row):], [row[1], *expected[row[1]]])

    def test_rows_come_back_whole_with_their_fields(self):
        rows = tricky_rows()
        fields = ["text", "valid", "reason"]
        for delimiter, line_end, bom in ((",", "\r\n", ""), (";", "\n", "\ufeff"), ("\t", "\r\n", "")):
            text = io.StringIO(newline="")
            csv.writer(text, delimiter=delimiter, lineterminator=line_end).writerows(rows)
            option = "tab" if delimiter == "\t" else delimiter
            result = run((bom + text.getvalue()).encode("utf-8"), "--delimiter", option,
                         "--column", "id", "--fields", ",".join(fields))
            self.assertEqual(result.returncode, 0, result.stderr)
            self.check_output(rows, result.stdout, fields)

    def test_a_bad_row_keeps_its_place_and_its_bytes(self):
        data = b'id,name\n110101000101120,a\n1,2,3\n"x,1\n110105194912310021,b\n'
        result = run(data, "--column", "1", "--fields", "valid,reason,text")
        self.assertEqual(result.returncode, 1)
        read = list(csv.reader(io.StringIO(result.stdout.decode("utf-8"), newline="")))
        self.assertEqual(read, [
            ["id", "name", "valid", "reason", "text"],
            ["110101000101120", "a", "true", "", "110101000101120"],
            ["", "", "false", "row", "1,2,3"],
            ["", "", "false", "row", '"x,1\n110105194912310021,b\n'],
        ])
        self.assertIn(b"row 3: 3 cells where the header has 2", result.stderr)
        self.assertIn(b"row 4: a quote not closed", result.stderr)


if __name__ == "__main__":
    unittest.main()
