"""The pipe recipe: every cell comes back as tovrand-lookup (TOVRAND_LOOKUP) wrote it."""

import os
import unittest

import pandas as pd

import tovrand_pipe

LOOKUP = os.environ.get("TOVRAND_LOOKUP", "tovrand-lookup")


class PipeRecipe(unittest.TestCase):
    def test_cells_stay_as_written(self):
        # What pandas' defaults spoil: a number read as a float, NULL and an empty cell read as
        # missing, a quote opening a quoted cell, an escaped TAB.
        texts = ["110105194912310021", "NULL", "", 'say "hi', "a\tb", "11010519491231002X"]
        frame = tovrand_pipe.check_frame_by_pipe(pd.Series(texts, index=[3, 1, 4, 1, 5, 9]), LOOKUP)
        self.assertEqual(frame["text"].tolist(), texts[:4] + ["a\\tb", texts[5]])
        self.assertEqual(frame["reason"].tolist(), ["checksum", "length", "length", "length", "length", ""])
        self.assertEqual(frame.loc[9, "birth_day"], "18263")
        self.assertEqual(frame.index.tolist(), [3, 1, 4, 1, 5, 9])
        self.assertTrue((frame.dtypes == object).all())

    def test_an_empty_series_gives_every_column(self):
        frame = tovrand_pipe.check_frame_by_pipe(pd.Series([], dtype=object), LOOKUP)
        self.assertEqual(frame.shape[0], 0)
        self.assertEqual(list(frame.columns)[:3], ["text", "valid", "type"])
        self.assertEqual(len(frame.columns), 16)

    def test_a_text_with_a_line_end_is_refused(self):
        for text in ["110101\n800101001", "110101800101001\r"]:
            with self.subTest(text=text):
                with self.assertRaisesRegex(ValueError, "text 1 holds a line end"):
                    tovrand_pipe.check_frame_by_pipe(pd.Series(["x", text]), LOOKUP)


if __name__ == "__main__":
    unittest.main()
