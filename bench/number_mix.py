"""Texts as a batch of identity numbers meets them, the same on every run, for the Python
benchmarks: the proportions and kinds of number_mix.cpp, made from the codes of the built-in
region table."""

import pathlib
import random

REGION_TABLE = pathlib.Path(__file__).resolve().parent.parent / "data" / "region-table-1998.txt"

# ISO 7064 MOD 11-2: the weight of each of the 17 digits and the check character of each rest.
WEIGHTS = [7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2]
CHECK_CHARACTERS = "10X98765432"

GARBAGE = [
    "",
    "110101",
    "hello world",
    "11010519491231002X ",
    " 110101800101001",
    "１１０１０１８００１０１００１",
    "北京市东城区",
    "1101011990030700",
    "N/A",
    "11010119901307001X",
    "110101199002300015",
    "ID: 110101199003070011",
]


def region_codes():
    """The six-digit codes of the region table, in its order."""
    return [line[:6] for line in REGION_TABLE.read_text(encoding="utf-8").splitlines()]


def check_character(first17):
    """The check character of the 17 digits first17."""
    total = sum(int(digit) * weight for digit, weight in zip(first17, WEIGHTS))
    return CHECK_CHARACTERS[total % 11]


def number_body(generator, codes, year_width):
    """A region code, a birth date from 1940 to 2010 (the year with year_width digits) and three
    sequence digits."""
    year = generator.randint(1940, 2010) % 10**year_width
    month, day = generator.randint(1, 12), generator.randint(1, 28)
    sequence = generator.randint(0, 999)
    return f"{generator.choice(codes)}{year:0{year_width}d}{month:02d}{day:02d}{sequence:03d}"


def valid18(generator, codes):
    """A valid 18-character number."""
    body = number_body(generator, codes, 4)
    return body + check_character(body)


def wrong_check18(generator, codes):
    """An 18-character number whose check character is wrong."""
    number = valid18(generator, codes)
    return number[:17] + ("1" if number[17] == "0" else "0")


def valid15(generator, codes):
    """A valid 15-character number (born in the 1900s)."""
    return number_body(generator, codes, 2)


def garbage(generator, codes):
    """One of the texts that are no number at all."""
    return generator.choice(GARBAGE)


def realistic_mix(count, seed=19991231):
    """count texts in the proportions of a real batch, shuffled: 60 % valid 18-character numbers,
    15 % with a wrong check character, 15 % valid 15-character numbers and 10 % garbage."""
    generator = random.Random(seed)
    codes = region_codes()
    kinds = [valid18] * 60 + [wrong_check18] * 15 + [valid15] * 15 + [garbage] * 10
    texts = [kinds[i % 100](generator, codes) for i in range(count)]
    generator.shuffle(texts)
    return texts
