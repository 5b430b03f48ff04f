"""The check of PRC resident identity-card numbers, in-process: every answer is the record that
`tovrand-lookup --batch` writes for the same text, with the same column names, as Python values
and pandas columns of real dtypes.

    >>> import veskaro
    >>> veskaro.is_valid("11010519491231002X")
    True
    >>> veskaro.check_frame(pandas.Series(["11010519491231002X", "hello"]))["reason"].tolist()
    [nan, 'length']
"""

import collections
import collections.abc
import datetime
import operator
import os
import random

import numpy as np
import pandas as pd

from . import _veskaro

__version__ = _veskaro.library_version

# The values besides None and NaN that a column holds where it has none.
_veskaro.set_missing_values([pd.NA, pd.NaT])

# The record's column names, in the batch's order, from the core's field table.
FIELDS = tuple(name for name, _, _, _ in _veskaro.FIELD_TABLE)

# The categories of the word fields: every word each can have, in a fixed order.
CATEGORY_DTYPES = {
    name: pd.CategoricalDtype(words) for name, kind, words, _ in _veskaro.FIELD_TABLE if kind == "word"
}

# The categories of region, region_at_birth and region_now: every name of a region that the
# tables hold, in one fixed order, the same for every call (so that frames of several calls, Dask
# partitions among them, concatenate without new categories).
REGION_DTYPE = pd.CategoricalDtype(_veskaro.REGION_NAMES)

# The categories of expected_check: the check characters 0 to 9 and X.
CHECK_DTYPE = pd.CategoricalDtype(list(_veskaro.CHECK_CHARACTERS))

# Day 0 of birth_day, and the birth days that a datetime64[ns] can hold (whole days from
# 1677-09-22 to 2262-04-11); a birth outside them has NaT as its birth_date.
DAY_ZERO = datetime.date(1899, 12, 30)
DAY_ZERO_SINCE_EPOCH = (DAY_ZERO - datetime.date(1970, 1, 1)).days
NANOSECOND_DAYS = (
    _veskaro.day_of_date(1677, 9, 22),
    _veskaro.day_of_date(2262, 4, 11),
)

# One name a region code has had: the first and the last list with it (YYYYMM; the last one
# "current" when it is the newest list), both None for a name known only without dates.
HistoryRow = collections.namedtuple("HistoryRow", "code name first last")

SEXES = {None: 0, "male": _veskaro.SEX_MALE, "female": _veskaro.SEX_FEMALE}


def field_codes(fields):
    """The library's numbers of the fields asked for: a comma-separated str of names or a
    sequence of names; [] (all fields) for None. ValueError names a field the record lacks."""
    if fields is None:
        return []
    if not isinstance(fields, str):
        fields = ",".join(fields)
    return _veskaro.parse_fields(fields)


def as_list(texts):
    """texts as a list of its values: a list as it is, a numpy array, pandas Series or Index by
    its tolist, any other iterable by list. TypeError for one str or bytes, which is one text and
    not a column of them, and for a column of floats, which cannot hold 18 digits."""
    if isinstance(texts, (str, bytes)):
        raise TypeError(
            "check and check_frame take a column of texts (a list, a Series, ...), not one text:"
            " for one text use veskaro.parse or veskaro.is_valid"
        )
    if isinstance(texts, list):
        return texts
    if isinstance(texts, (np.ndarray, pd.Series, pd.Index)):
        if pd.api.types.is_float_dtype(texts.dtype):
            raise TypeError(
                f"a column of {texts.dtype} cannot hold identity numbers, whose 18 digits no float"
                " keeps: read the column as text, e.g. pd.read_csv(..., dtype={'id': str})"
            )
        return texts.tolist()
    return list(texts)


def string_array(values):
    """A pandas string array of an object array of str and None (NA)."""
    return pd.array(values, dtype="string")


def integer_array(values):
    """The nullable Int32 array of an int32 array (NA for MISSING_INT): birth_day, whole days since
    1899-12-30, and region_code."""
    return pd.arrays.IntegerArray(values, values == _veskaro.MISSING_INT)


def birth_date_array(days):
    """The datetime64[ns] array of the birth dates of birth days; NaT where there is none or
    where the date lies outside the years datetime64[ns] holds (birth_day still has it)."""
    fits = (days >= NANOSECOND_DAYS[0]) & (days <= NANOSECOND_DAYS[1])
    since_epoch = np.where(fits, days.astype(np.int64) + DAY_ZERO_SINCE_EPOCH, 0)
    dates = since_epoch.astype("datetime64[D]").astype("datetime64[ns]")
    dates[~fits] = np.datetime64("NaT")
    return pd.array(dates)


def category_converter(name):
    """The converter of the library's codes of an enumerated field (0 for none) into a
    categorical of its fixed categories."""
    dtype = CATEGORY_DTYPES[name]
    return lambda codes: pd.Categorical.from_codes(codes.astype(np.int16) - 1, dtype=dtype)


def positions_converter(dtype):
    """The converter of positions among the categories of dtype (-1 for none) into a
    categorical."""
    return lambda codes: pd.Categorical.from_codes(codes, dtype=dtype)


def column_converter(name, form):
    """How the extension's array of a field, of the form check_columns hands it in, becomes a
    column."""
    if form == "word":
        return category_converter(name)
    return {
        "text": string_array,
        "name": positions_converter(REGION_DTYPE),
        "check": positions_converter(CHECK_DTYPE),
        "integer": integer_array,
        "date": birth_date_array,
        "boolean": np.asarray,
    }[form]


# How each field's array from the extension becomes a column, by the form of the field's column.
COLUMN_OF = {name: column_converter(name, form) for name, _, _, form in _veskaro.FIELD_TABLE}


# How many texts make a thread's share worth its start when check picks the threads.
TEXTS_A_THREAD = 50_000


def thread_count(threads, count):
    """The threads a check of count texts runs on: threads (a whole number from 1) when given, else
    one for every TEXTS_A_THREAD texts, up to every core the process may run on."""
    if threads is not None:
        return whole_number_in(threads, 1, 1024, "threads")
    cores = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count() or 1
    return max(1, min(cores, count // TEXTS_A_THREAD))


def check(texts, fields=None, threads=None):
    """The batch record of every value of texts (a list, tuple, numpy array, pandas Series or any
    iterable of str), as a dict of columns by field name, in the batch's order or that of fields
    (see check_frame for the dtypes). A whole number (int, numpy integer; an int64 Series) is
    checked as its decimal digits; a missing value (None, NaN, pd.NA, pd.NaT) gets reason
    "missing"; bytes are checked as UTF-8; anything else gets reason "encoding" and an error
    naming its type. A column of floats is a TypeError: read it as text (dtype=str). The check
    runs without the GIL, so Python threads check in parallel, and on threads threads of its own
    (by default one for every 50,000 texts, up to every core the process may use)."""
    codes = field_codes(fields)
    names = [FIELDS[code] for code in codes] if codes else FIELDS
    values = as_list(texts)
    raw = _veskaro.check_columns(values, codes, thread_count(threads, len(values)))
    return {name: COLUMN_OF[name](raw[name]) for name in names}


def check_frame(series, fields=None, threads=None):
    """The batch record of every value of series as a DataFrame with the series' index (a
    RangeIndex for any other sequence) and these dtypes, the same for any input, an empty one
    included: valid bool; type, sex, checksum, reason and region_dated categorical with fixed
    categories (their words), region, region_at_birth and region_now categorical over every name
    of the tables (REGION_DTYPE), expected_check categorical over 0 to 9 and X; region_code Int32
    (110101; six digits with leading zeros as the batch writes it: .astype(str).str.zfill(6));
    birth_date datetime64[ns] (NaT where the year does not fit, see birth_day); birth_day Int32,
    days since 1899-12-30; text, upgraded and error string, NA where the record has nothing.
    fields: the columns to make, as a list or a comma-separated str of names; threads: as check
    takes it."""
    columns = check(series, fields, threads)
    if isinstance(series, pd.Series):
        index = series.index
    else:
        index = pd.RangeIndex(len(next(iter(columns.values()))))
    return pd.DataFrame(columns, index=index, copy=False)


def check_beside(frame, column, fields=None, threads=None):
    """frame with the record of each value of frame[column] beside its row: the fields' columns
    (see check_frame) after frame's own, on frame's index, as a Dask partition needs them
    (ddf.map_partitions(check_beside, "id", fields, meta=check_beside(ddf._meta, "id", fields))).
    ValueError when frame already has a column of a field's name."""
    checked = check_frame(frame[column], fields, threads)
    clashes = [name for name in checked.columns if name in frame.columns]
    if clashes:
        raise ValueError(f"the frame already has columns named as fields: {', '.join(clashes)}")
    return pd.concat([frame, checked], axis=1)


def plain_value(value):
    """A cell of a column as a plain Python value: None for NA and NaN, bool, int and str as
    they are."""
    if value is pd.NA or value is pd.NaT or (isinstance(value, float) and np.isnan(value)):
        return None
    if isinstance(value, (np.bool_, np.integer)):
        return value.item()
    return value


def parse(text):
    """The batch record of one text as a dict of plain values: None where it has nothing, bool,
    int for birth_day, datetime.date for birth_date (any year 1 to 9999), str for the rest."""
    return _veskaro.check_one(text)


def is_valid(text):
    """True when text is a well-formed identity number."""
    return _veskaro.is_valid(text)


def whole_number(value):
    """value as an int when it is a whole number (int, numpy integer or any other type that
    Python indexes with), else None; bools are no numbers here."""
    if isinstance(value, (bool, np.bool_)):
        return None
    try:
        return operator.index(value)
    except TypeError:
        return None


def whole_number_in(value, low, high, what):
    """value as an int from low to high inclusive; TypeError or ValueError that says what it
    must be ("count is a whole number from 0 to 1000000000, not 'ten'")."""
    number = whole_number(value)
    if number is None:
        raise TypeError(f"{what} is a whole number from {low} to {high}, not {value!r}")
    if not low <= number <= high:
        raise ValueError(f"{what} is a whole number from {low} to {high}, not {number}")
    return number


def six_digit_code(code, lengths):
    """The region code of code when it is an int from 0 to 999999 or a str of one of lengths of
    which the first six characters are ASCII digits; else None."""
    number = whole_number(code)
    if number is not None:
        return number if 0 <= number <= 999999 else None
    if isinstance(code, str) and len(code) in lengths:
        digits = code[:6]
        if digits.isascii() and digits.isdigit():
            return int(digits)
    return None


def region_code_of(code):
    """The region code of code, as --history reads it: six ASCII digits, or an identity number of
    15 or 18 characters, whose first six count; or a whole number from 0 to 999999."""
    value = six_digit_code(code, (6, 15, 18))
    if value is None:
        raise ValueError(f"not a region code (six digits) or an identity number: {code!r}")
    return value


def list_name(month, is_current):
    """A list's YYYYMM as --history writes it: "current" for the newest list."""
    return "current" if is_current else f"{month:06d}"


def history(code):
    """Every name the region code has had in the lists from 1980-12 on, in time order, as
    HistoryRow values (what `tovrand-lookup --history CODE` prints); [] for a code in no list."""
    value = region_code_of(code)
    return [
        HistoryRow(
            f"{value:06d}",
            name,
            list_name(first, False) if first else None,
            list_name(last, is_current) if last else None,
        )
        for name, first, last, is_current in _veskaro.history(value)
    ]


# The births of test numbers when the request names none, as `tovrand-lookup --generate` has them:
# from 1980-01-01 to today.
DEFAULT_BORN_FROM = datetime.date(1980, 1, 1)


def day_of(date):
    """The birth day (days since 1899-12-30) of a datetime.date or a "YYYY-MM-DD" str."""
    if isinstance(date, str):
        date = datetime.date.fromisoformat(date)
    return _veskaro.day_of_date(date.year, date.month, date.day)


# The most test numbers one call makes, as --generate takes them, and the seeds there are.
MAX_GENERATE_COUNT = 1_000_000_000
MAX_SEED = 2**64 - 1


def generate_region(region):
    """The region of a test-number request and how many of its leading digits count, as
    --generate --region takes it: None for any code (-1), six digits or a whole number for the
    code, or its first 2 or 4 digits for the counties of a province or a prefecture."""
    if region is None:
        return -1, 6
    if isinstance(region, str) and len(region) in (2, 4) and region.isascii() and region.isdigit():
        return int(region.ljust(6, "0")), len(region)
    code = six_digit_code(region, (6,))
    if code is None:
        raise ValueError(
            "region is a region code of 6 digits, or its first 2 or 4 (a province or a prefecture),"
            f" not {region!r}"
        )
    return code, 6


def generate(count, region=None, born=(None, None), sex=None, seed=None):
    """count valid 18-character test numbers, as a list of str, as `tovrand-lookup --generate`
    makes them: of the region code region (six digits, or the first 2 or 4 of a province or a
    prefecture; any code when None), each code in force at its birth;
    born from born[0] to born[1] inclusive (datetime.date or "YYYY-MM-DD"; None for 1980-01-01
    and for today); of sex "male" or "female" (either when None). The same seed gives the same
    numbers; None picks one at random (a seed is a whole number from 0 to 2**64 - 1). count is a
    whole number from 0 to 1000000000. ValueError for a request no number can meet, TypeError or
    ValueError for arguments of the wrong kind or range."""
    count = whole_number_in(count, 0, MAX_GENERATE_COUNT, "count")
    if seed is not None:
        seed = whole_number_in(seed, 0, MAX_SEED, "seed")
    if not isinstance(sex, collections.abc.Hashable) or sex not in SEXES:
        raise ValueError(f"sex is 'male', 'female' or None, not {sex!r}")
    region_code, region_digits = generate_region(region)
    born_from = DEFAULT_BORN_FROM if born[0] is None else born[0]
    born_to = datetime.date.today() if born[1] is None else born[1]
    if seed is None:
        seed = random.SystemRandom().getrandbits(64)
    numbers = _veskaro.generate(
        count, region_code, region_digits, day_of(born_from), day_of(born_to), SEXES[sex], seed
    )
    return [numbers[i : i + 18] for i in range(0, len(numbers), 18)]
