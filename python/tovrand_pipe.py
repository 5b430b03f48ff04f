"""Checks a pandas Series of identity numbers through `tovrand-lookup --batch`, for those who cannot
import the module veskaro: one file, pandas only. Every column comes back as the tool wrote it,
as str; see docs/library.md, "Dask"."""

import csv
import io
import subprocess

import pandas as pd

# The options that make read_csv keep every cell as it stands: no number parsed from
# 110105194912310021, no missing value made of an empty cell or of "NULL", no quote taken from a
# text that holds one, no blank line dropped.
AS_WRITTEN = dict(
    dtype=str,
    keep_default_na=False,
    na_filter=False,
    skip_blank_lines=False,
    quoting=csv.QUOTE_NONE,
    encoding="utf-8",
)

# The options that make read_csv read the tool's TSV back as the tool wrote it.
READ_OPTIONS = dict(sep="\t", **AS_WRITTEN)

# The options that make read_csv (pandas' or Dask's) read a file of numbers, one a line, as the
# batch reads it: each line whole as one str, blank lines and "NULL" included. The unit separator
# stands in for a column separator that numbers do not hold.
LINE_OPTIONS = dict(header=None, names=["id"], sep="\x1f", **AS_WRITTEN)


def batch_input(texts):
    """The lines that the batch reads for texts: each text and a line end, as UTF-8 (a lone
    surrogate kept as its bytes, which the batch then calls no text). A text that holds a line
    end would make two lines, so it is refused with its position."""
    for position, text in enumerate(texts):
        if "\n" in text or "\r" in text:
            raise ValueError(f"text {position} holds a line end: {text!r}")
    return "".join(text + "\n" for text in texts).encode("utf-8", "surrogatepass")


def check_frame_by_pipe(series, program="tovrand-lookup"):
    """The batch record of every text of series, as a DataFrame with the series' index and the
    tool's columns, each of dtype object holding str."""
    run = subprocess.run(
        [program, "--batch", "--no-progress"],
        input=batch_input(series.tolist()),
        stdout=subprocess.PIPE,
        check=True,
    )
    frame = pd.read_csv(io.BytesIO(run.stdout), **READ_OPTIONS)
    frame.index = series.index
    return frame
