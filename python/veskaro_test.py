"""The module veskaro against the batch of tovrand-lookup (TOVRAND_LOOKUP names the program), and
its dtypes, bad values, fields, threads, history and test numbers."""

import concurrent.futures
import datetime
import os
import subprocess
import sys
import textwrap
import threading
import unittest

import numpy as np
import pandas as pd

from veskaro import pipe
import veskaro

LOOKUP = os.environ.get("TOVRAND_LOOKUP", "tovrand-lookup")

# Texts of every kind of record: valid in both forms, each reason, codes the 1998 table lacks,
# names at birth found later, earlier or not at all, and texts that read_csv or a pipe would spoil.
CASES = [
    "11010519491231002X",
    "11010519491231002x",
    "110101800101001",
    "110105194912310021",
    "110101199002300015",
    "11010A199001010010",
    "",
    "hello",
    "１１０１０１８００１０１００１",
    "北京市东城区",
    "000101000101001",
    "00010119900101001X",
    "110115199506010019",
    "110103201201010020",
    "NULL",
    'say "110101800101001"',
    " 110101800101001",
]

# Numbers born in years that datetime64[ns] cannot hold: 0001-01-01 and 9999-12-31.
OUT_OF_NANOSECONDS = ["110101000101010011", "110101999912310014"]


def batch_words(frame):
    """The cells of a check_frame as the batch writes them in TSV, birth_date as YYYY-MM-DD."""
    words = frame.astype(object).where(frame.notna(), "")
    words["valid"] = frame["valid"].map({True: "true", False: "false"})
    words["birth_date"] = frame["birth_date"].dt.strftime("%Y-%m-%d").fillna("")
    words["region_code"] = frame["region_code"].map(six_digits, na_action="ignore").fillna("")
    return words.astype(str)


def six_digits(code):
    """A region code as the batch writes it: 110101, 000101."""
    return f"{code:06d}"


class AgainstTheBatch(unittest.TestCase):
    def test_every_field_is_the_batchs(self):
        texts = pd.Series(CASES, index=range(100, 100 + len(CASES)))
        expected = pipe.check_frame_by_pipe(texts, LOOKUP)
        actual = batch_words(veskaro.check_frame(texts))
        pd.testing.assert_frame_equal(actual, expected)

    def test_a_birth_outside_nanoseconds_keeps_its_day_and_date(self):
        frame = veskaro.check_frame(OUT_OF_NANOSECONDS)
        batch = pipe.check_frame_by_pipe(pd.Series(OUT_OF_NANOSECONDS), LOOKUP)
        self.assertTrue(frame["birth_date"].isna().all())
        self.assertEqual(frame["birth_day"].astype(str).tolist(), batch["birth_day"].tolist())
        for text, date in zip(OUT_OF_NANOSECONDS, batch["birth_date"]):
            self.assertEqual(veskaro.parse(text)["birth_date"].isoformat(), date)

    def test_parse_and_is_valid_agree_with_check_frame(self):
        frame = veskaro.check_frame(CASES)
        for row, text in enumerate(CASES):
            with self.subTest(text=text):
                record = veskaro.parse(text)
                self.assertEqual(list(record), list(veskaro.FIELDS))
                self.assertEqual(veskaro.is_valid(text), frame["valid"][row])
                self.assertEqual(record["reason"], veskaro.plain_value(frame["reason"][row]))
                self.assertEqual(record["region_now"], veskaro.plain_value(frame["region_now"][row]))
                birth = frame["birth_date"][row]
                self.assertEqual(record["birth_date"], None if pd.isna(birth) else birth.date())


class Dtypes(unittest.TestCase):
    def test_every_input_gives_the_same_columns_and_dtypes(self):
        expected = veskaro.check_frame(pd.Series([], dtype=object)).dtypes
        self.assertEqual(list(expected.index), list(veskaro.FIELDS))
        self.assertEqual(expected["valid"], np.dtype(bool))
        self.assertEqual(expected["birth_date"], np.dtype("datetime64[ns]"))
        self.assertEqual(expected["birth_day"], pd.Int32Dtype())
        self.assertEqual(expected["text"], pd.StringDtype())
        self.assertEqual(expected["region_code"], pd.Int32Dtype())
        for name in ["region", "region_at_birth", "region_now"]:
            self.assertEqual(expected[name], veskaro.REGION_DTYPE)
        self.assertEqual(list(expected["expected_check"].categories), list("0123456789X"))
        self.assertEqual(list(expected["reason"].categories), ["encoding", "length", "characters", "date", "checksum", "missing", "row"])
        inputs = {
            "valid only": ["11010519491231002X"] * 3,
            "invalid only": ["", "hello"],
            "mixed": CASES,
            "numpy": np.array(CASES),
            "tuple": tuple(CASES),
            "generator": (text for text in CASES),
        }
        for name, texts in inputs.items():
            with self.subTest(input=name):
                pd.testing.assert_series_equal(veskaro.check_frame(texts).dtypes, expected)

    def test_frames_of_several_calls_concatenate_with_their_categories(self):
        both = pd.concat([veskaro.check_frame(CASES[:3]), veskaro.check_frame(CASES[3:])], ignore_index=True)
        pd.testing.assert_frame_equal(both, veskaro.check_frame(CASES))

    def test_the_text_column_holds_the_callers_own_objects(self):
        texts = ["".join(["1101018", "00101001"]), "hello"]
        frame = veskaro.check_frame(texts)
        self.assertTrue(all(cell is text for cell, text in zip(frame["text"], texts)))

    def test_every_name_of_every_code_is_among_the_categories(self):
        # A 15-character number of every code: its name in the 1998 table, at its birth and now.
        numbers = [f"{code:06d}800101001" for code in range(1_000_000)]
        frame = veskaro.check_frame(numbers, "region,region_at_birth,region_now")
        self.assertGreater(frame["region"].count(), 3000)
        self.assertGreater(frame["region_now"].count(), 3000)

    def test_the_callers_index_is_kept(self):
        series = pd.Series(["110101800101001", "x"], index=pd.Index(["b", "a"], name="key"))
        frame = veskaro.check_frame(series)
        pd.testing.assert_index_equal(frame.index, series.index)
        self.assertEqual(frame.loc["b", "region"], "北京市东城区")


class BadValues(unittest.TestCase):
    def test_values_that_are_no_text_get_a_reason(self):
        cases = [
            (None, "missing", None, None),
            (float("nan"), "missing", None, None),
            (np.float64("nan"), "missing", None, None),
            (pd.NA, "missing", None, None),
            (pd.NaT, "missing", None, None),
            (110101800101001, None, None, "110101800101001"),
            (np.int64(622630198709093107), None, None, "622630198709093107"),
            (-110101800101001, "length", None, "-110101800101001"),
            (1.5, "encoding", "not a text: float", None),
            (True, "encoding", "not a text: bool", None),
            (["110101800101001"], "encoding", "not a text: list", None),
            (b"110101800101001", None, None, "110101800101001"),
            (b"a\xffb", "encoding", "invalid UTF-8 at byte 2", "a\\xffb"),
            ("1101018\ud80001001", "encoding", "invalid UTF-8 at byte 8", "1101018\ud80001001"),
            ("1" * 10_000_000, "length", None, "1" * 10_000_000),
            ("11010519491231002X\x00", "length", None, "11010519491231002X\x00"),
        ]
        frame = veskaro.check_frame([value for value, *_ in cases])
        for row, (value, reason, error, text) in enumerate(cases):
            with self.subTest(value=repr(value)[:40]):
                self.assertEqual(frame["valid"][row], reason is None)
                self.assertEqual(veskaro.plain_value(frame["reason"][row]), reason)
                self.assertEqual(veskaro.plain_value(frame["error"][row]), error)
                self.assertEqual(veskaro.plain_value(frame["text"][row]), text)
                record = veskaro.parse(value)
                self.assertEqual((record["valid"], record["reason"], record["error"], record["text"]),
                                 (reason is None, reason, error, text))
                self.assertEqual(veskaro.is_valid(value), reason is None)

    def test_what_is_no_column_of_texts_is_refused(self):
        cases = [
            (12345, "not iterable"),
            ("11010519491231002X", "veskaro.parse or veskaro.is_valid"),
            (b"11010519491231002X", "veskaro.parse or veskaro.is_valid"),
            (pd.Series([1.1010519491231002e17]), "read the column as text"),
            (np.array([float("nan")]), "read the column as text"),
        ]
        for texts, message in cases:
            with self.subTest(texts=texts):
                for call in [veskaro.check, veskaro.check_frame]:
                    with self.assertRaisesRegex(TypeError, message):
                        call(texts)

    def test_numbers_read_as_numbers_are_checked_as_their_digits(self):
        numbers = [110101800101001, 110105194912310021, 110101199002300015]
        texts = [str(number) for number in numbers]
        expected = veskaro.check_frame(texts)
        for column in [pd.Series(numbers, dtype="int64"), pd.Series(numbers + [None], dtype="Int64")[:3], numbers]:
            with self.subTest(dtype=getattr(column, "dtype", "list")):
                pd.testing.assert_frame_equal(veskaro.check_frame(column), expected)


class Fields(unittest.TestCase):
    def test_only_the_fields_asked_for_in_their_order(self):
        for fields in ["region_now,valid,birth_date", ["region_now", "valid", "birth_date"]]:
            with self.subTest(fields=fields):
                frame = veskaro.check_frame(CASES, fields)
                self.assertEqual(list(frame.columns), ["region_now", "valid", "birth_date"])
                pd.testing.assert_frame_equal(frame, veskaro.check_frame(CASES)[list(frame.columns)])

    def test_fields_beside_a_frames_rows(self):
        frame = pd.DataFrame({"id": CASES, "valid": 1}, index=range(50, 50 + len(CASES)))
        beside = veskaro.check_beside(frame[["id"]], "id", "valid,region")
        self.assertEqual(list(beside.columns), ["id", "valid", "region"])
        pd.testing.assert_frame_equal(beside[["valid", "region"]], veskaro.check_frame(frame["id"], "valid,region"))
        with self.assertRaisesRegex(ValueError, "already has columns named as fields: valid"):
            veskaro.check_beside(frame, "id", "valid,region")

    def test_a_field_list_at_fault_names_the_fields(self):
        cases = [("valid,age", "'age'"), ("valid,valid", "'valid'"), ("", "no field"), (["sex", ""], "empty")]
        for fields, fault in cases:
            with self.subTest(fields=fields):
                with self.assertRaises(ValueError) as raised:
                    veskaro.check(CASES, fields)
                self.assertIn("region_at_birth", str(raised.exception))
                self.assertIn(fault, str(raised.exception))


class Threads(unittest.TestCase):
    def test_threads_at_once_give_the_answers_of_one(self):
        texts = CASES * 5_000
        expected = veskaro.check_frame(texts)
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            frames = list(pool.map(veskaro.check_frame, [texts] * 8))
        for frame in frames:
            # equals, unlike assert_frame_equal, compares long frames quickly (dtypes included).
            self.assertTrue(frame.equals(expected))


class ListChangedMeanwhile(unittest.TestCase):
    """Another thread changes the list while checks of it run: every answer describes the texts as
    the check copied them, whatever the list holds by the time the columns are made."""

    VALUES = ["11010519491231002X", "110101800101001", None, "hello", b"a\xffb"]
    # The values of the text column that are not the value itself.
    VALUE_OF_TEXT = {None: None, "a\\xffb": b"a\xffb"}
    FIELDS = "text,valid,reason,error,region"

    def check_while_changing(self, texts, change):
        """The frames of checks of texts while another thread calls change(texts) over and over."""
        stop = threading.Event()

        def changing():
            while not stop.is_set():
                change(texts)

        thread = threading.Thread(target=changing)
        thread.start()
        try:
            return [veskaro.check_frame(texts, self.FIELDS) for _ in range(10)]
        finally:
            stop.set()
            thread.join()

    def assert_rows_describe_their_texts(self, frame):
        """Each distinct row is what a check of its text alone gives."""
        rows = frame.astype(object).where(frame.notna(), None).drop_duplicates()
        for row in rows.itertuples(index=False):
            alone = veskaro.check_frame([self.VALUE_OF_TEXT.get(row.text, row.text)], self.FIELDS)
            self.assertEqual(list(row), [veskaro.plain_value(value) for value in alone.iloc[0]])

    def test_cleared_grown_or_replaced_meanwhile(self):
        original = self.VALUES * 20_000
        size = len(original)

        def clear_and_fill(texts):
            texts.clear()
            texts.extend(original)

        def grow_and_shrink(texts):
            texts.extend(self.VALUES)
            if len(texts) > 2 * size:
                del texts[size:]

        def replace(texts):
            for i in range(0, size, 997):
                texts[i] = "hello" if texts[i] != "hello" else original[i]

        cases = {"cleared": (clear_and_fill, {0, size}), "grown": (grow_and_shrink, None), "replaced": (replace, {size})}
        for name, (change, sizes) in cases.items():
            with self.subTest(change=name):
                for frame in self.check_while_changing(list(original), change):
                    if sizes is not None:
                        self.assertIn(len(frame), sizes)
                    self.assert_rows_describe_their_texts(frame)


class ExitWhileChecking(unittest.TestCase):
    # Daemon threads inside the module's calls when the main thread returns.
    PROGRAM = textwrap.dedent("""
        import threading, time, veskaro
        texts = ["11010519491231002X", "110101800101001", "hello", None] * 500_000
        def checking():
            while True:
                veskaro.check(texts)
        def generating():
            while True:
                veskaro.generate(300_000, seed=1)
        for work in [checking, checking, checking, generating]:
            threading.Thread(target=work, daemon=True).start()
        time.sleep(0.3)
    """)

    def test_python_exits_normally(self):
        for _ in range(3):
            run = subprocess.run([sys.executable, "-c", self.PROGRAM], capture_output=True, text=True, timeout=120)
            self.assertEqual((run.returncode, run.stderr), (0, ""))


class ThreadsOfItsOwn(unittest.TestCase):
    def test_any_number_of_threads_gives_the_answers_of_one(self):
        texts = CASES * 3_001 + [None, 7]
        expected = veskaro.check_frame(texts, threads=1)
        for threads in [2, 3, 8, None]:
            with self.subTest(threads=threads):
                self.assertTrue(veskaro.check_frame(texts, threads=threads).equals(expected))
        self.assertTrue(veskaro.check_frame(CASES[:2], threads=8).equals(veskaro.check_frame(CASES[:2])))

    def test_a_thread_count_of_the_wrong_kind_or_range_is_refused(self):
        for threads, error in [(0, ValueError), (-1, ValueError), (1.5, TypeError), ("2", TypeError)]:
            with self.subTest(threads=threads):
                with self.assertRaisesRegex(error, "threads is a whole number"):
                    veskaro.check(CASES, threads=threads)


class History(unittest.TestCase):
    def test_the_names_of_a_code_over_time(self):
        expected = [
            veskaro.HistoryRow("220602", "吉林省浑江市八道江区", "198612", "199312"),
            veskaro.HistoryRow("220602", "吉林省白山市八道江区", "199412", "200912"),
            veskaro.HistoryRow("220602", "吉林省白山市浑江区", "201012", "current"),
        ]
        for code in [220602, "220602", "220602199001010011", "220602900101001", np.int64(220602), np.uint32(220602)]:
            with self.subTest(code=code):
                self.assertEqual(veskaro.history(code), expected)
        self.assertEqual(veskaro.history("999999"), [])

    def test_what_is_no_code_is_refused(self):
        for code in ["22060", "2206021", "22O602", "２２０６０２", -1, 1_000_000, None, True, np.bool_(True), 220602.0]:
            with self.subTest(code=code):
                with self.assertRaises(ValueError):
                    veskaro.history(code)


class Generate(unittest.TestCase):
    def test_numbers_meet_the_request_and_pass_the_check(self):
        requests = [
            dict(),
            dict(region="110101", born=("1990-01-01", "1990-12-31"), sex="female"),
            dict(region=220602, born=(datetime.date(1987, 1, 1), datetime.date(1987, 1, 1)), sex="male"),
            dict(region="11", born=("1990-01-01", None)),
        ]
        for request in requests:
            with self.subTest(request=request):
                numbers = veskaro.generate(200, seed=7, **request)
                self.assertEqual(numbers, veskaro.generate(200, seed=7, **request))
                frame = veskaro.check_frame(numbers)
                self.assertTrue(frame["valid"].all())
                self.assertTrue((frame["region_dated"] == "at_birth").all())
                born_from, born_to = request.get("born", (None, None))
                born_from = pd.Timestamp(born_from or "1980-01-01")
                born_to = pd.Timestamp(born_to or datetime.date.today())
                self.assertTrue(frame["birth_date"].between(born_from, born_to).all())
                if "region" in request:
                    codes = frame["region_code"].map(six_digits)
                    self.assertTrue(codes.str.startswith(str(request["region"])).all())
                if "sex" in request:
                    self.assertTrue((frame["sex"] == request["sex"]).all())

    def test_the_numbers_of_tovrand_lookup_generate(self):
        cases = [
            (dict(region="110101", born=("1990-01-01", "1990-12-31"), sex="female"),
             ["--region", "110101", "--born", "1990-01-01..1990-12-31", "--sex", "female"]),
            (dict(region="11", born=("1990-01-01", None)), ["--region", "11", "--born", "1990-01-01.."]),
            (dict(region="2206", born=(None, "2000-06-30"), sex="male"),
             ["--region", "2206", "--born", "..2000-06-30", "--sex", "male"]),
        ]
        for request, options in cases:
            with self.subTest(options=options):
                command = [LOOKUP, "--generate", "50", "--seed", "9", *options]
                expected = subprocess.run(command, stdout=subprocess.PIPE, check=True, text=True).stdout
                self.assertEqual(veskaro.generate(50, seed=9, **request), expected.splitlines())

    def test_a_request_no_number_meets_is_refused(self):
        for request in [dict(born=("2000-01-01", "1999-01-01")), dict(region="999999"), dict(sex="x")]:
            with self.subTest(request=request):
                with self.assertRaises(ValueError):
                    veskaro.generate(1, seed=1, **request)

    def test_arguments_of_the_wrong_kind_or_range_are_refused_in_the_modules_words(self):
        cases = [
            (dict(count="ten"), TypeError, "count is a whole number from 0 to 1000000000, not 'ten'"),
            (dict(count=2.0), TypeError, "count is a whole number from 0 to 1000000000, not 2.0"),
            (dict(count=-1), ValueError, "count is a whole number from 0 to 1000000000, not -1"),
            (dict(count=2**64 - 1), ValueError, "count is a whole number from 0 to 1000000000, not 18446744073709551615"),
            (dict(count=True), TypeError, "count is a whole number"),
            (dict(count=1, seed=-1), ValueError, "seed is a whole number from 0 to 18446744073709551615, not -1"),
            (dict(count=1, seed=2**64), ValueError, "seed is a whole number from 0 to 18446744073709551615"),
            (dict(count=1, seed="7"), TypeError, "seed is a whole number"),
            (dict(count=1, region="110101199001010011"), ValueError, "region is a region code of 6 digits, or its first 2 or 4"),
            (dict(count=1, region="110101800101001"), ValueError, "not '110101800101001'"),
            (dict(count=1, region="11010"), ValueError, "region is a region code of 6 digits"),
            (dict(count=1, sex=["male"]), ValueError, "sex is 'male', 'female' or None"),
        ]
        for arguments, error, message in cases:
            with self.subTest(arguments=arguments):
                with self.assertRaises(error) as raised:
                    veskaro.generate(**arguments)
                self.assertIn(message, str(raised.exception))

    def test_numpy_integers_are_whole_numbers(self):
        expected = veskaro.generate(3, region=110101, seed=5)
        self.assertEqual(veskaro.generate(np.int64(3), region=np.int32(110101), seed=np.uint64(5)), expected)


if __name__ == "__main__":
    unittest.main()
