"""1 M numbers of the realistic mix from a Python list into a pandas DataFrame, three ways, in one
run: in-process with veskaro.check_frame (every field, and four of them), through the pipe
(tovrand-lookup --batch and read_csv), and row by row with python-stdnum's stdnum.cn.ric, timed on
a sample and scaled; every field on four threads against one; the frame's memory against the same
columns as str per cell (the form before the categoricals); and one text at a time, veskaro.parse
against veskaro.is_valid.
Usage: python_bench.py [TOVRAND_LOOKUP] [COUNT] [STDNUM_SAMPLE]"""

import sys
import time

import pandas as pd
from stdnum import exceptions
from stdnum.cn import ric

import number_mix
from veskaro import pipe
import veskaro


# The columns of a smaller record, as a caller who needs only these asks for them.
FOUR_FIELDS = "valid,reason,region,birth_date"


def best_seconds(work, runs):
    """The shortest wall-clock time of runs calls of work."""
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        work()
        best = min(best, time.perf_counter() - start)
    return best


def as_str_columns(frame):
    """frame with its region names, region_code and expected_check as a string column of a str per
    cell, as check_frame made them before they were categoricals and Int32."""
    former = frame.copy()
    for name in ["region", "region_at_birth", "region_now", "expected_check"]:
        former[name] = former[name].astype(object).where(former[name].notna(), None).astype("string")
    former["region_code"] = former["region_code"].map("{:06d}".format, na_action="ignore").astype("string")
    return former


def each_of(call, texts):
    """Calls call on each text, one at a time, as a caller of single texts does (keeping no
    answer, which would time the garbage collector's walks over them too)."""
    for text in texts:
        call(text)


def stdnum_row(text):
    """What python-stdnum says of one text, as a row: the text, whether it is valid, the birth
    date and the place of birth."""
    try:
        number = ric.validate(text)
        return text, True, ric.get_birth_date(number), ric.get_birth_place(number)
    except exceptions.ValidationError:
        return text, False, None, None


def stdnum_frame(texts):
    """The DataFrame of stdnum_row for every text."""
    return pd.DataFrame([stdnum_row(text) for text in texts], columns=["text", "valid", "birth_date", "place"])


def main():
    lookup = sys.argv[1] if len(sys.argv) > 1 else "tovrand-lookup"
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
    sample = int(sys.argv[3]) if len(sys.argv) > 3 else 20_000
    texts = number_mix.realistic_mix(count)
    series = pd.Series(texts)
    in_process = best_seconds(lambda: veskaro.check_frame(texts), 5)
    four_fields = best_seconds(lambda: veskaro.check_frame(texts, FOUR_FIELDS), 5)
    piped = best_seconds(lambda: pipe.check_frame_by_pipe(series, lookup), 3)
    stdnum = best_seconds(lambda: stdnum_frame(texts[:sample]), 1) * count / sample
    print(f"{count} numbers of the realistic mix, from a Python list into a DataFrame:")
    print(f"  veskaro.check_frame         {in_process:8.3f} s  {count / in_process / 1e6:6.2f} M/s")
    print(f"  the same, four fields       {four_fields:8.3f} s  {count / four_fields / 1e6:6.2f} M/s  ({FOUR_FIELDS})")
    print(f"  pipe and read_csv           {piped:8.3f} s  {count / piped / 1e6:6.2f} M/s  {piped / in_process:6.1f}x the module's time")
    print(f"  stdnum.cn.ric row by row    {stdnum:8.3f} s  {count / stdnum / 1e6:6.2f} M/s  {stdnum / in_process:6.1f}x"
          f" (timed on {sample} and scaled)")
    one_thread = best_seconds(lambda: veskaro.check_frame(texts, threads=1), 5)
    four_threads = best_seconds(lambda: veskaro.check_frame(texts, threads=4), 5)
    print(f"Every field on threads of the module's own (goal: four at least 3x one):")
    print(f"  threads=1                   {one_thread:8.3f} s")
    print(f"  threads=4                   {four_threads:8.3f} s  {one_thread / four_threads:6.2f}x one")
    frame = veskaro.check_frame(texts)
    memory = frame.memory_usage(deep=True).sum()
    former = as_str_columns(frame).memory_usage(deep=True).sum()
    print(f"The frame's memory_usage(deep=True), every field (goal: at most a third of the str form):")
    print(f"  categoricals and Int32      {memory / 1e6:8.1f} MB")
    print(f"  a str per cell as before    {former / 1e6:8.1f} MB  {memory / former:6.2f} of it")
    singles = texts[:sample]
    is_valid = best_seconds(lambda: each_of(veskaro.is_valid, singles), 5) / sample
    parse = best_seconds(lambda: each_of(veskaro.parse, singles), 5) / sample
    print(f"One text at a time, over {sample} of the mix (goal: parse at most 10x is_valid):")
    print(f"  veskaro.is_valid            {is_valid * 1e6:8.2f} us a call")
    print(f"  veskaro.parse               {parse * 1e6:8.2f} us a call  {parse / is_valid:6.1f}x is_valid")


if __name__ == "__main__":
    main()
