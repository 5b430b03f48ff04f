"""The Dask recipes on a real cluster: a LocalCluster of two worker processes on loopback checks a
file of numbers read in several partitions, with the module and through the pipe, and gets what
one in-process run gets."""

import csv
import logging
import os
import pathlib
import tempfile
import unittest

import dask.dataframe as dd
import distributed
import pandas as pd

from veskaro import pipe
import veskaro
import veskaro_test

LOOKUP = os.environ.get("TOVRAND_LOOKUP", "tovrand-lookup")

# Enough lines for several partitions of the block size below, blank lines among them.
LINES = (veskaro_test.CASES + veskaro_test.OUT_OF_NANOSECONDS) * 300
BLOCK_SIZE = 20_000


class OnACluster(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.path = pathlib.Path(cls.folder.name) / "numbers.txt"
        cls.path.write_text("".join(line + "\n" for line in LINES), encoding="utf-8")
        cls.cluster = distributed.LocalCluster(
            n_workers=2,
            threads_per_worker=1,
            processes=True,
            host="127.0.0.1",
            dashboard_address=None,
            silence_logs=logging.ERROR,
        )
        cls.client = distributed.Client(cls.cluster)

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.cluster.close()
        cls.folder.cleanup()

    def numbers(self):
        """The file's lines as a Dask Series of several partitions, one str a line."""
        frame = dd.read_csv(self.path, blocksize=BLOCK_SIZE, **pipe.LINE_OPTIONS)
        self.assertGreater(frame.npartitions, 2)
        return frame["id"]

    def test_the_cluster_has_two_workers(self):
        self.assertEqual(len(self.client.scheduler_info()["workers"]), 2)

    def test_every_line_is_read_as_written(self):
        self.assertEqual(self.numbers().compute().tolist(), LINES)

    def test_the_module_on_the_cluster_answers_as_in_process(self):
        meta = veskaro.check_frame(pd.Series([], dtype=str))
        checked = self.numbers().map_partitions(veskaro.check_frame, meta=meta).compute()
        expected = veskaro.check_frame(pd.Series(LINES))
        pd.testing.assert_frame_equal(checked.reset_index(drop=True), expected)

    def test_the_pipe_on_the_cluster_answers_as_in_process(self):
        meta = pipe.check_frame_by_pipe(pd.Series([], dtype=str), LOOKUP)
        checked = self.numbers().map_partitions(pipe.check_frame_by_pipe, LOOKUP, meta=meta).compute()
        expected = pipe.check_frame_by_pipe(pd.Series(LINES), LOOKUP)
        pd.testing.assert_frame_equal(checked.reset_index(drop=True), expected)


class TheCsvRecipe(unittest.TestCase):
    """docs/library.md's recipe for a CSV of several columns, on a LocalCluster: read with usecols
    and dtype=str, the fields put beside the rows inside each partition, and aggregated."""

    FIELDS = "valid,birth_date"

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.path = pathlib.Path(cls.folder.name) / "people.csv"
        cls.ids = ids = veskaro_test.CASES + veskaro.generate(40, seed=3) + ["", "NULL"]
        with open(cls.path, "w", newline="", encoding="utf-8") as file:
            writer = csv.writer(file)
            writer.writerow(["name", "id", "amount", "opened", "branch"])
            for row, number in enumerate(ids * 40):
                writer.writerow([f'Smith, "J{row}"', number, f"{row * 1.5:.2f}", "2020-01-31", f"b{row % 7}"])
        cls.cluster = distributed.LocalCluster(
            n_workers=2,
            threads_per_worker=1,
            processes=True,
            host="127.0.0.1",
            dashboard_address=None,
            silence_logs=logging.ERROR,
        )
        cls.client = distributed.Client(cls.cluster)

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.cluster.close()
        cls.folder.cleanup()

    def test_fields_beside_the_rows_and_the_aggregates_are_those_of_one_process(self):
        people = dd.read_csv(self.path, usecols=["id", "name", "amount"], dtype=str, blocksize=20_000)
        self.assertGreater(people.npartitions, 2)
        meta = veskaro.check_beside(people._meta, "id", self.FIELDS)
        checked = people.map_partitions(veskaro.check_beside, "id", self.FIELDS, meta=meta)
        by_province = checked.groupby(checked["id"].str[:2])["valid"].mean()
        valid = checked[checked["valid"]]
        by_decade = valid.groupby(valid["birth_date"].dt.year // 10 * 10).size()

        whole = pd.read_csv(self.path, usecols=["id", "name", "amount"], dtype=str)
        expected = veskaro.check_beside(whole, "id", self.FIELDS)
        pd.testing.assert_frame_equal(checked.compute().reset_index(drop=True), expected)
        self.assertTrue(expected["name"].str.startswith("Smith, \"J").all())
        # pandas' defaults read "" and NULL as missing, which the check calls "missing".
        self.assertEqual(expected["id"].isna().sum(), 40 * sum(number in ("", "NULL") for number in self.ids))
        pd.testing.assert_series_equal(
            by_province.compute().sort_index(), expected.groupby(expected["id"].str[:2])["valid"].mean()
        )
        valid_rows = expected[expected["valid"]]
        pd.testing.assert_series_equal(
            by_decade.compute().sort_index(),
            valid_rows.groupby(valid_rows["birth_date"].dt.year // 10 * 10).size(),
        )


if __name__ == "__main__":
    unittest.main()
