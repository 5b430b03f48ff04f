"""Checks a pandas Series of identity numbers through `tovrand-lookup --batch` instead of in
process: for a machine or a Dask worker that has the tool, and for comparing with it. Every column
comes back as the tool wrote it, as str; see docs/library.md, "Dask"."""

import csv
import subprocess
import tempfile
import threading

import numpy as np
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

# The tool's status for a run in which some line was no UTF-8 text: its records say so.
UNREADABLE_TEXT_STATUS = 1


def is_missing(value):
    """True for None, NaN, pd.NA and pd.NaT, which the module calls missing."""
    return value is None or value is pd.NA or value is pd.NaT or (isinstance(value, float) and np.isnan(value))


def batch_line(position, value):
    """The line that the batch reads for value: a str as UTF-8 (a lone surrogate kept as its bytes,
    which the batch then calls no text), bytes as they are, a whole number as its digits, a missing
    value as an empty line (its record is then made "missing"). A text that holds a line end would
    make two lines, so it is refused with its position, as is a value of any other kind."""
    if is_missing(value):
        return b"\n"
    if isinstance(value, (int, np.integer)) and not isinstance(value, (bool, np.bool_)):
        value = str(int(value))
    if isinstance(value, str):
        value = value.encode("utf-8", "surrogatepass")
    if not isinstance(value, bytes):
        raise TypeError(f"text {position} is no str, bytes or whole number: {value!r}")
    if b"\n" in value or b"\r" in value:
        raise ValueError(f"text {position} holds a line end: {value!r}")
    return value + b"\n"


def write_lines(values, stream, failure):
    """Writes the batch's line of each value to stream and closes it; the first exception, in
    failure (a list), instead of raising in the writing thread."""
    try:
        with stream:
            for position, value in enumerate(values):
                stream.write(batch_line(position, value))
    except BrokenPipeError:
        pass  # the tool ended early; its status says why
    except Exception as error:  # handed to the caller's thread
        failure.append(error)


def check_frame_by_pipe(series, program="tovrand-lookup"):
    """The batch record of every value of series, as a DataFrame with the series' index and the
    tool's columns, each of dtype object holding str; a missing value's reason is "missing", as
    the module has it. The texts stream to the tool while its TSV is read, so neither is held whole
    as bytes. ValueError or TypeError for a value no line can carry; CalledProcessError when the
    tool fails (any status but 0, and 1 for lines that are no UTF-8, whose records say so)."""
    values = series.tolist()
    failure = []
    with tempfile.TemporaryFile() as errors, subprocess.Popen(
        [program, "--batch", "--no-progress"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=errors
    ) as process:
        writer = threading.Thread(target=write_lines, args=(values, process.stdin, failure))
        writer.start()
        try:
            frame = pd.read_csv(process.stdout, **READ_OPTIONS)
        except pd.errors.EmptyDataError:
            frame = None  # not even the header: the tool failed, as its status says
        finally:
            writer.join()
            status = process.wait()
        if failure:
            raise failure[0]
        if status not in (0, UNREADABLE_TEXT_STATUS) or frame is None:
            errors.seek(0)
            raise subprocess.CalledProcessError(status, process.args, stderr=errors.read())
    missing = np.fromiter((is_missing(value) for value in values), dtype=bool, count=len(values))
    frame.loc[missing, "reason"] = "missing"
    frame.index = series.index
    return frame
