"""Dask on four workers against one: a file of the realistic mix read in partitions, checked with
veskaro.check_frame on a LocalCluster of worker processes (one thread each, loopback only), and
summed up (valid numbers, reasons), so that what is timed is reading and checking.
Usage: dask_bench.py [MILLIONS OF LINES]"""

import logging
import pathlib
import sys
import tempfile
import time

import dask
import dask.dataframe as dd
import distributed
import pandas as pd

import number_mix
from veskaro import pipe
import veskaro

BLOCK_SIZE = 8_000_000


def summary(path):
    """The number of valid numbers and the count of each reason in the file, as Dask values."""
    numbers = dd.read_csv(path, blocksize=BLOCK_SIZE, **pipe.LINE_OPTIONS)["id"]
    meta = veskaro.check_frame(pd.Series([], dtype=str))
    checked = numbers.map_partitions(veskaro.check_frame, meta=meta)
    return checked["valid"].sum(), checked["reason"].value_counts()


def seconds_on(workers, path):
    """The best of three wall-clock times of the summary on a cluster of workers processes, after
    one run that starts them."""
    with distributed.LocalCluster(
        n_workers=workers,
        threads_per_worker=1,
        processes=True,
        host="127.0.0.1",
        dashboard_address=None,
        silence_logs=logging.ERROR,
    ) as cluster, distributed.Client(cluster):
        dask.compute(*summary(path))
        best = float("inf")
        for _ in range(3):
            start = time.perf_counter()
            dask.compute(*summary(path))
            best = min(best, time.perf_counter() - start)
        return best


def main():
    millions = int(sys.argv[1]) if len(sys.argv) > 1 else 8
    with tempfile.TemporaryDirectory() as folder:
        path = pathlib.Path(folder) / "numbers.txt"
        lines = "".join(text + "\n" for text in number_mix.realistic_mix(1_000_000))
        path.write_text(lines * millions, encoding="utf-8")
        one = seconds_on(1, path)
        four = seconds_on(4, path)
    count = millions * 1_000_000
    print(f"Dask, {count} lines of the realistic mix read in blocks of {BLOCK_SIZE} bytes and checked:")
    print(f"  one worker     {one:7.3f} s  {count / one / 1e6:6.2f} M/s")
    print(f"  four workers   {four:7.3f} s  {count / four / 1e6:6.2f} M/s  {one / four:4.2f}x one")


if __name__ == "__main__":
    main()
