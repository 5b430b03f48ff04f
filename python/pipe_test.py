"""veskaro.pipe: every cell comes back as tovrand-lookup (TOVRAND_LOOKUP) wrote it, and every value
gets a record."""

import os
import subprocess
import unittest

import pandas as pd

from veskaro import pipe

LOOKUP = os.environ.get("TOVRAND_LOOKUP", "tovrand-lookup")


class PipeRecipe(unittest.TestCase):
    def test_cells_stay_as_written(self):
        # What pandas' defaults spoil: a number read as a float, NULL and an empty cell read as
        # missing, a quote opening a quoted cell, an escaped TAB.
        texts = ["110105194912310021", "NULL", "", 'say "hi', "a\tb", "11010519491231002X"]
        frame = pipe.check_frame_by_pipe(pd.Series(texts, index=[3, 1, 4, 1, 5, 9]), LOOKUP)
        self.assertEqual(frame["text"].tolist(), texts[:4] + ["a\\tb", texts[5]])
        self.assertEqual(frame["reason"].tolist(), ["checksum", "length", "length", "length", "length", ""])
        self.assertEqual(frame.loc[9, "birth_day"], "18263")
        self.assertEqual(frame.index.tolist(), [3, 1, 4, 1, 5, 9])
        self.assertTrue((frame.dtypes == object).all())

    def test_an_empty_series_gives_every_column(self):
        frame = pipe.check_frame_by_pipe(pd.Series([], dtype=object), LOOKUP)
        self.assertEqual(frame.shape[0], 0)
        self.assertEqual(list(frame.columns)[:3], ["text", "valid", "type"])
        self.assertEqual(len(frame.columns), 16)

    def test_missing_values_and_text_that_is_no_utf8_get_records(self):
        values = [float("nan"), None, pd.NA, b"a\xffb", "1101018\ud80001001", 110101800101001, "x"]
        frame = pipe.check_frame_by_pipe(pd.Series(values, dtype=object), LOOKUP)
        self.assertEqual(frame["reason"].tolist(), ["missing"] * 3 + ["encoding", "encoding", "", "length"])
        self.assertEqual(frame["error"].tolist()[3:5], ["invalid UTF-8 at byte 2", "invalid UTF-8 at byte 8"])
        self.assertEqual(frame["valid"].tolist()[5], "true")

    def test_a_tool_that_fails_is_an_error(self):
        with self.assertRaises(subprocess.CalledProcessError):
            pipe.check_frame_by_pipe(pd.Series(["110101800101001"] * 100_000), "false")

    def test_a_text_with_a_line_end_is_refused(self):
        for text in ["110101\n800101001", "110101800101001\r"]:
            with self.subTest(text=text):
                with self.assertRaisesRegex(ValueError, "text 1 holds a line end"):
                    pipe.check_frame_by_pipe(pd.Series(["x", text]), LOOKUP)


if __name__ == "__main__":
    unittest.main()
