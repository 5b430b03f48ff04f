// The extension veskaro._veskaro: libveskaro's calls for Python, with plain values and numpy arrays
// in and out. The module veskaro (veskaro/__init__.py) makes pandas columns of them.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
// After Python.h, which pybind11 includes: the C interface of datetime.
#include <datetime.h>

#include <cxxabi.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "record_fields.h"
#include "veskaro.h"

namespace py = pybind11;

namespace {

// Raises ValueError with the library's description of a failed status.
void ThrowUnlessOk(veskaro_status status) {
  if (status != VESKARO_OK) throw py::value_error(veskaro_status_message(status));
}

// The status of work() run with the GIL released, so that other threads run meanwhile; as
// Py_BEGIN_ALLOW_THREADS and Py_END_ALLOW_THREADS do, not with a destructor that takes the GIL
// back (pybind11's gil_scoped_release), since a thread that wants the GIL back while the
// interpreter exits is ended there, and its end would unwind through that destructor and end the
// process.
template <class TWork>
veskaro_status WithoutGil(TWork work) {
  PyThreadState* const thread = PyEval_SaveThread();
  const veskaro_status status = work();
  PyEval_RestoreThread(thread);
  return status;
}

// The texts of a column, copied into one buffer as UTF-8 with offsets, so that the check can run
// without the GIL while other threads change the objects. A str is its UTF-8 (a lone surrogate
// kept as the bytes it would have, which then are no UTF-8), bytes are themselves, a whole number
// its decimal digits, a missing value (None, NaN, pandas' NA and NaT) no text at all, and anything
// else is remembered as no text. values holds the objects copied (a whole number as the str of its
// digits), so that every column describes them even when another thread changes the caller's list
// meanwhile.
struct TCopiedTexts {
  py::list values;
  std::string data;
  std::vector<std::int64_t> offsets{0};
  std::vector<std::size_t> missing;  // the positions of missing values
  std::vector<std::size_t> notText;  // the positions of values that are none of these
};

// The objects besides None and NaN that stand for a missing value (pandas' NA and NaT), as the
// module names them at its import; kept while the process lives.
std::vector<PyObject*>& MissingValues() {
  static auto* const values = new std::vector<PyObject*>;
  return *values;
}

// Makes values (a sequence) the objects that stand for a missing value besides None and NaN.
void SetMissingValues(const py::sequence& values) {
  for (const py::handle value : values) MissingValues().push_back(value.inc_ref().ptr());
}

// What a value is to the check.
enum class TValueKind { text, bytes, wholeNumber, missing, other };

TValueKind KindOf(PyObject* value) {
  if (PyUnicode_Check(value)) return TValueKind::text;
  if (PyBytes_Check(value)) return TValueKind::bytes;
  if (value == Py_None || (PyFloat_Check(value) && std::isnan(PyFloat_AS_DOUBLE(value))))
    return TValueKind::missing;
  for (PyObject* const missing : MissingValues()) {
    if (value == missing) return TValueKind::missing;
  }
  if (PyLong_Check(value) && !PyBool_Check(value)) return TValueKind::wholeNumber;
  // numpy's integers, which index as ints do (its bools do not).
  if (!PyFloat_Check(value) && !PyBool_Check(value) && PyIndex_Check(value)) {
    return TValueKind::wholeNumber;
  }
  return TValueKind::other;
}

// The str of the decimal digits of a whole number, or no object (and no error set) for a value
// that does not index after all.
py::object DigitsOf(PyObject* value) {
  const py::object number = py::reinterpret_steal<py::object>(PyNumber_Index(value));
  if (!number) {
    PyErr_Clear();
    return {};
  }
  py::object digits = py::reinterpret_steal<py::object>(PyObject_Str(number.ptr()));
  if (!digits) throw py::error_already_set();
  return digits;
}

// The UTF-8 bytes of a str: its own UTF-8 when it has one, else (lone surrogates) the bytes of an
// encoding that keeps them, held in keep.
std::string_view StrBytes(PyObject* text, std::vector<py::object>& keep) {
  Py_ssize_t size = 0;
  const char* utf8 = PyUnicode_AsUTF8AndSize(text, &size);
  if (utf8) return {utf8, static_cast<std::size_t>(size)};
  PyErr_Clear();
  keep.push_back(
      py::reinterpret_steal<py::object>(PyUnicode_AsEncodedString(text, "utf-8", "surrogatepass")));
  if (!keep.back()) throw py::error_already_set();
  return {PyBytes_AS_STRING(keep.back().ptr()),
          static_cast<std::size_t>(PyBytes_GET_SIZE(keep.back().ptr()))};
}

// Copies the texts of values: first the objects into a list of their own, then their bytes where
// they lie, then all of them at once into one buffer of the right size.
TCopiedTexts CopyTexts(const py::sequence& values) {
  TCopiedTexts texts;
  texts.values = py::reinterpret_steal<py::list>(PySequence_List(values.ptr()));
  if (!texts.values) throw py::error_already_set();
  const std::size_t count = texts.values.size();
  PyObject** const items = PySequence_Fast_ITEMS(texts.values.ptr());
  std::vector<py::object> keep;
  std::vector<std::string_view> bytes(count);
  std::size_t total = 0;
  for (std::size_t i = 0; i < count; ++i) {
    PyObject* const item = items[i];
    switch (KindOf(item)) {
      case TValueKind::text: bytes[i] = StrBytes(item, keep); break;
      case TValueKind::bytes:
        bytes[i] = {PyBytes_AS_STRING(item), static_cast<std::size_t>(PyBytes_GET_SIZE(item))};
        break;
      case TValueKind::wholeNumber: {
        py::object digits = DigitsOf(item);
        if (!digits) {
          texts.notText.push_back(i);
          break;
        }
        bytes[i] = StrBytes(digits.ptr(), keep);
        // The copy's own list now holds the digits, which the text column shows.
        PyList_SET_ITEM(texts.values.ptr(), static_cast<Py_ssize_t>(i), digits.release().ptr());
        Py_DECREF(item);
        break;
      }
      case TValueKind::missing: texts.missing.push_back(i); break;
      case TValueKind::other: texts.notText.push_back(i); break;
    }
    total += bytes[i].size();
  }
  texts.data.reserve(total);
  texts.offsets.reserve(count + 1);
  for (const std::string_view text : bytes) {
    texts.data.append(text);
    texts.offsets.push_back(static_cast<std::int64_t>(texts.data.size()));
  }
  return texts;
}

// The str of UTF-8 bytes that the library made (names of its tables, formed numbers).
py::object StrOf(std::string_view bytes) {
  py::object text = py::reinterpret_steal<py::object>(
      PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "strict"));
  if (!text) throw py::error_already_set();
  return text;
}

// The bytes of a name of the library's tables; no data for none.
std::string_view NameBytes(const veskaro_string& name) {
  return name.data ? std::string_view(name.data, name.size) : std::string_view();
}

// Names that the library writes for a column, count of them or none, left uninitialised until
// then, and their positions among RegionNames() (-1 for none), the codes of a categorical.
struct TNames {
  std::unique_ptr<veskaro_string[]> names;
  std::size_t count = 0;
  py::array_t<std::int16_t> codes;
};

// Every name of a region that the library's tables hold (a code's names in the lists, and its name
// in the 1998 table), in one fixed order, by their UTF-8 bytes, and the position of each.
struct TRegionNames {
  std::vector<std::string_view> names;
  std::unordered_map<std::string_view, std::int16_t> positions;
};

// The names of every code that has a history, and its name in the 1998 table (every code of that
// table has a history), as a 15-character number of that code gets them.
TRegionNames* MakeRegionNames() {
  std::vector<std::string_view> names;
  std::vector<std::string> numbers;
  std::vector<veskaro_history_row> rows(64);
  for (std::int32_t code = 0; code <= 999999; ++code) {
    std::size_t count = 0;
    while (veskaro_history(code, rows.data(), sizeof(veskaro_history_row), rows.size(), &count) ==
           VESKARO_ERROR_TOO_SMALL)
      rows.resize(count);
    for (std::size_t i = 0; i < count; ++i) names.push_back(NameBytes(rows[i].name));
    if (count == 0) continue;
    char number[16];
    std::snprintf(number, sizeof number, "%06d800101001", static_cast<int>(code));
    numbers.emplace_back(number, 15);
  }
  std::vector<const char*> texts;
  std::vector<std::size_t> sizes;
  for (const std::string& number : numbers) {
    texts.push_back(number.data());
    sizes.push_back(number.size());
  }
  std::vector<veskaro_string> inTable(numbers.size());
  veskaro_columns columns{};
  columns.size = sizeof columns;
  columns.region = inTable.data();
  ThrowUnlessOk(veskaro_check_texts(texts.data(), sizes.data(), texts.size(), &columns));
  for (const veskaro_string& name : inTable) {
    if (name.data) names.push_back(NameBytes(name));
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  auto* const made = new TRegionNames{names, {}};
  for (std::size_t i = 0; i < names.size(); ++i)
    made->positions.emplace(names[i], static_cast<std::int16_t>(i));
  return made;
}

// The names of regions, made at the first call and kept while the process lives.
const TRegionNames& RegionNames() {
  static const TRegionNames* const names = MakeRegionNames();
  return *names;
}

// The names of regions as str, in their order: the categories of the columns of names.
py::list RegionNameList() {
  py::list names;
  for (const std::string_view name : RegionNames().names) names.append(StrOf(name));
  return names;
}

// Writes the position of each name of names[begin] to names[end - 1] among RegionNames() into
// codes (-1 for none); false when a name is none of them.
bool FindNameCodes(const veskaro_string* names, std::int16_t* codes, std::size_t begin,
                   std::size_t end) {
  const auto& positions = RegionNames().positions;
  for (std::size_t i = begin; i < end; ++i) {
    if (!names[i].data) {
      codes[i] = -1;
      continue;
    }
    const auto found = positions.find(NameBytes(names[i]));
    if (found == positions.end()) return false;
    codes[i] = found->second;
  }
  return true;
}

// The check characters of expected_check, whose positions are the codes of its categorical.
constexpr std::string_view kCheckCharacters = "0123456789X";

// Writes the position of each expected check character from begin to end among kCheckCharacters
// into codes, -1 where there is none.
void FindCheckCodes(const char* expected, std::int8_t* codes, std::size_t begin, std::size_t end) {
  for (std::size_t i = begin; i < end; ++i) {
    const std::size_t position =
        expected[i] != '\0' ? kCheckCharacters.find(expected[i]) : std::string_view::npos;
    codes[i] = static_cast<std::int8_t>(
        position == std::string_view::npos ? -1 : static_cast<int>(position));
  }
}

// The numpy arrays that the library writes a column's answers into, one per field asked for.
struct TColumnArrays {
  py::array_t<bool> valid;
  py::array_t<std::uint8_t> type, sex, checksum, reason, regionDated;
  py::array_t<std::int32_t> regionCode, birthDay;
  py::array_t<char> upgraded, expectedCheck;
  py::array_t<std::int8_t> expectedCheckCodes;  // positions among kCheckCharacters, -1 for none
  py::array_t<std::int64_t> errorByte;
  TNames region, regionAtBirth, regionNow;
};

// An array of count elements when wanted, else an empty one the library is not given.
template <class T>
py::array_t<T> ArrayIf(bool wanted, std::size_t count) {
  return py::array_t<T>(wanted ? static_cast<py::ssize_t>(count) : 0);
}

// The library's pointer for an array: its data when it was made for the column, else NULL.
template <class T>
T* DataIf(bool wanted, py::array_t<T>& array) {
  return wanted ? array.mutable_data() : nullptr;
}
veskaro_string* DataIf(bool wanted, TNames& names) { return wanted ? names.names.get() : nullptr; }

// Which fields the caller asked for, by veskaro_field; all when fields is empty.
std::vector<bool> WantedFields(const std::vector<int>& fields) {
  std::vector<bool> wanted(VESKARO_FIELD_COUNT, fields.empty());
  for (const int field : fields) {
    if (field < 0 || field >= VESKARO_FIELD_COUNT) throw py::value_error("no such field");
    wanted[static_cast<std::size_t>(field)] = true;
  }
  return wanted;
}

// The field names as str, made once and kept while the process lives (never freed, as the
// interpreter may be gone by the time static objects are).
const std::vector<py::object>& FieldNameStrs() {
  static const auto* const names = [] {
    auto* made = new std::vector<py::object>;
    for (const lookup::TFieldRow& row : lookup::kFieldTable) made->push_back(StrOf(row.name));
    return made;
  }();
  return *names;
}

// The pointers of veskaro_columns for arrays; the birth date is worked out from birth_day, the
// error also counts for reason (a value that is no text changes both), and the text needs none.
veskaro_columns ColumnPointers(const std::vector<bool>& wanted, TColumnArrays& arrays) {
  const auto asked = [&wanted](veskaro_field field) { return wanted[field]; };
  const bool birthDay = asked(VESKARO_FIELD_BIRTH_DATE) || asked(VESKARO_FIELD_BIRTH_DAY);
  veskaro_columns columns{};
  columns.size = sizeof columns;
  columns.valid = reinterpret_cast<std::uint8_t*>(DataIf(asked(VESKARO_FIELD_VALID), arrays.valid));
  columns.type = DataIf(asked(VESKARO_FIELD_TYPE), arrays.type);
  columns.region_code = DataIf(asked(VESKARO_FIELD_REGION_CODE), arrays.regionCode);
  columns.region = DataIf(asked(VESKARO_FIELD_REGION), arrays.region);
  columns.birth_day = DataIf(birthDay, arrays.birthDay);
  columns.sex = DataIf(asked(VESKARO_FIELD_SEX), arrays.sex);
  columns.checksum = DataIf(asked(VESKARO_FIELD_CHECKSUM), arrays.checksum);
  columns.upgraded = DataIf(asked(VESKARO_FIELD_UPGRADED), arrays.upgraded);
  columns.error_byte = DataIf(asked(VESKARO_FIELD_ERROR), arrays.errorByte);
  columns.reason = DataIf(asked(VESKARO_FIELD_REASON), arrays.reason);
  columns.expected_check = DataIf(asked(VESKARO_FIELD_EXPECTED_CHECK), arrays.expectedCheck);
  columns.region_at_birth = DataIf(asked(VESKARO_FIELD_REGION_AT_BIRTH), arrays.regionAtBirth);
  columns.region_dated = DataIf(asked(VESKARO_FIELD_REGION_DATED), arrays.regionDated);
  columns.region_now = DataIf(asked(VESKARO_FIELD_REGION_NOW), arrays.regionNow);
  return columns;
}

// Makes the arrays of the fields wanted for count texts into arrays, each in place, so that no
// array is held elsewhere while the next one is made.
void MakeArrays(const std::vector<bool>& wanted, std::size_t count, TColumnArrays& arrays) {
  const auto asked = [&wanted](veskaro_field field) { return wanted[field]; };
  const bool birthDay = asked(VESKARO_FIELD_BIRTH_DATE) || asked(VESKARO_FIELD_BIRTH_DAY);
  const auto names = [count](bool wantedField) {
    return wantedField ? TNames{std::unique_ptr<veskaro_string[]>(new veskaro_string[count]), count,
                                py::array_t<std::int16_t>(static_cast<py::ssize_t>(count))}
                       : TNames{};
  };
  arrays.valid = ArrayIf<bool>(asked(VESKARO_FIELD_VALID), count);
  arrays.type = ArrayIf<std::uint8_t>(asked(VESKARO_FIELD_TYPE), count);
  arrays.regionCode = ArrayIf<std::int32_t>(asked(VESKARO_FIELD_REGION_CODE), count);
  arrays.region = names(asked(VESKARO_FIELD_REGION));
  arrays.birthDay = ArrayIf<std::int32_t>(birthDay, count);
  arrays.sex = ArrayIf<std::uint8_t>(asked(VESKARO_FIELD_SEX), count);
  arrays.checksum = ArrayIf<std::uint8_t>(asked(VESKARO_FIELD_CHECKSUM), count);
  arrays.upgraded = ArrayIf<char>(asked(VESKARO_FIELD_UPGRADED), 18 * count);
  arrays.errorByte = ArrayIf<std::int64_t>(asked(VESKARO_FIELD_ERROR), count);
  arrays.reason = ArrayIf<std::uint8_t>(asked(VESKARO_FIELD_REASON), count);
  arrays.expectedCheck = ArrayIf<char>(asked(VESKARO_FIELD_EXPECTED_CHECK), count);
  arrays.expectedCheckCodes = ArrayIf<std::int8_t>(asked(VESKARO_FIELD_EXPECTED_CHECK), count);
  arrays.regionAtBirth = names(asked(VESKARO_FIELD_REGION_AT_BIRTH));
  arrays.regionDated = ArrayIf<std::uint8_t>(asked(VESKARO_FIELD_REGION_DATED), count);
  arrays.regionNow = names(asked(VESKARO_FIELD_REGION_NOW));
}

// The cells of an array of objects.
PyObject** CellsOf(py::array& array) { return static_cast<PyObject**>(array.mutable_data()); }

// A numpy array of count objects, each cell None until set.
py::array ObjectArray(std::size_t count) {
  py::array array(py::dtype(py::detail::npy_api::NPY_OBJECT_),
                  std::vector<py::ssize_t>{static_cast<py::ssize_t>(count)});
  PyObject** const cells = CellsOf(array);
  for (std::size_t i = 0; i < count; ++i) {
    Py_INCREF(Py_None);
    cells[i] = Py_None;
  }
  return array;
}

// Puts value into cell i of an array of objects, in place of what it held (None: a new reference).
void SetCell(py::array& array, std::size_t i, py::object value) {
  PyObject** const cells = CellsOf(array);
  Py_XDECREF(cells[i]);
  cells[i] = value.release().ptr();
}

// The column of count cells of the str of the UTF-8 bytes that bytesOf(i, scratch) gives for
// cell i (a view into the library's arrays or into the 64 bytes of scratch), None where it gives
// no data.
template <class TBytesOf>
py::array StrColumn(std::size_t count, TBytesOf bytesOf) {
  py::array column = ObjectArray(count);
  char scratch[64];
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view bytes = bytesOf(i, scratch);
    if (bytes.data()) SetCell(column, i, StrOf(bytes));
  }
  return column;
}

// The texts given: each str as it is, bytes decoded from UTF-8 with \xHH for bytes that are
// none, as the batch's TSV writes them; None for values that are no text.
py::array TextColumn(const py::list& values) {
  const std::size_t count = values.size();
  py::array column = ObjectArray(count);
  PyObject** const items = PySequence_Fast_ITEMS(values.ptr());
  for (std::size_t i = 0; i < count; ++i) {
    PyObject* const item = items[i];
    if (PyUnicode_Check(item)) {
      SetCell(column, i, py::reinterpret_borrow<py::object>(item));
    } else if (PyBytes_Check(item)) {
      py::object text = py::reinterpret_steal<py::object>(PyUnicode_DecodeUTF8(
          PyBytes_AS_STRING(item), PyBytes_GET_SIZE(item), "backslashreplace"));
      if (!text) throw py::error_already_set();
      SetCell(column, i, std::move(text));
    }
  }
  return column;
}

// The error of a value that is neither str nor bytes: "not a text: int".
py::str NotTextError(PyObject* value) {
  return py::str("not a text: {}").format(py::str(Py_TYPE(value)->tp_name));
}

// Gives the values that are no text the reason of a line that is no text, "encoding", and the
// missing values theirs, "missing".
void MarkNotTextReasons(const TCopiedTexts& texts, py::array_t<std::uint8_t>& reasons) {
  for (const std::size_t i : texts.notText) reasons.mutable_data()[i] = VESKARO_REASON_ENCODING;
  for (const std::size_t i : texts.missing) reasons.mutable_data()[i] = VESKARO_REASON_NO_TEXT;
}

// Gives the values that are no text an error that names their type.
void MarkNotTextErrors(const py::list& values, const std::vector<std::size_t>& notText,
                       py::array& errors) {
  PyObject** const items = PySequence_Fast_ITEMS(values.ptr());
  for (const std::size_t i : notText) SetCell(errors, i, NotTextError(items[i]));
}

// What a check holds: every Python object it makes is kept here, never in a local, so that a
// thread that must stop while the interpreter exits can leave them all untouched.
struct TCheckCall {
  TCopiedTexts texts;
  TColumnArrays arrays;
  py::dict columns;
};

// Waits for the end of the process, in a thread that may no longer run Python because the
// interpreter is exiting. Python ends such a thread where it stands; unwinding it here would free
// Python objects without the GIL, and through a destructor end the process, so it waits instead,
// as it would have to at its next step.
[[noreturn]] void WaitForTheProcessEnd() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

// veskaro_columns for the texts from begin on: each array of columns advanced to them.
veskaro_columns ColumnsFrom(const veskaro_columns& columns, std::size_t begin) {
  const auto from = [begin](auto* array, std::size_t width = 1) {
    return array ? array + width * begin : array;
  };
  veskaro_columns slice = columns;
  slice.valid = from(columns.valid);
  slice.type = from(columns.type);
  slice.region_code = from(columns.region_code);
  slice.region = from(columns.region);
  slice.birth_year = from(columns.birth_year);
  slice.birth_month = from(columns.birth_month);
  slice.birth_day_of_month = from(columns.birth_day_of_month);
  slice.birth_day = from(columns.birth_day);
  slice.sex = from(columns.sex);
  slice.checksum = from(columns.checksum);
  slice.upgraded = from(columns.upgraded, 18);
  slice.error_byte = from(columns.error_byte);
  slice.reason = from(columns.reason);
  slice.expected_check = from(columns.expected_check);
  slice.region_at_birth = from(columns.region_at_birth);
  slice.region_dated = from(columns.region_dated);
  slice.region_now = from(columns.region_now);
  return slice;
}

// Where the codes of the categoricals go: for each column of names, the library's names and their
// codes (both NULL when not asked for), and the expected check characters and theirs.
struct TCodeTargets {
  std::array<const veskaro_string*, 3> names{};
  std::array<std::int16_t*, 3> nameCodes{};
  const char* expected = nullptr;
  std::int8_t* expectedCodes = nullptr;
};

TCodeTargets CodeTargetsOf(TColumnArrays& arrays, const veskaro_columns& pointers) {
  TCodeTargets targets;
  TNames* const names[] = {&arrays.region, &arrays.regionAtBirth, &arrays.regionNow};
  for (std::size_t i = 0; i < targets.names.size(); ++i) {
    if (!names[i]->names) continue;
    targets.names[i] = names[i]->names.get();
    targets.nameCodes[i] = names[i]->codes.mutable_data();
  }
  if (pointers.expected_check) {
    targets.expected = pointers.expected_check;
    targets.expectedCodes = arrays.expectedCheckCodes.mutable_data();
  }
  return targets;
}

// What the check of a slice of the texts came to.
struct TSliceResult {
  veskaro_status status = VESKARO_OK;
  bool namesFound = true;
};

// Checks the texts from begin to end into the columns, and finds their categoricals' codes.
TSliceResult CheckSlice(const TCopiedTexts& texts, const veskaro_columns& columns,
                        const TCodeTargets& targets, std::size_t begin, std::size_t end) {
  TSliceResult result;
  const veskaro_columns slice = ColumnsFrom(columns, begin);
  result.status =
      veskaro_check_buffer(texts.data.data(), texts.offsets.data() + begin, end - begin, &slice);
  if (result.status != VESKARO_OK) return result;
  for (std::size_t i = 0; i < targets.names.size(); ++i) {
    if (targets.names[i] && !FindNameCodes(targets.names[i], targets.nameCodes[i], begin, end))
      result.namesFound = false;
  }
  if (targets.expected) FindCheckCodes(targets.expected, targets.expectedCodes, begin, end);
  return result;
}

// Checks every text into the columns on threads threads, each a slice of the texts in turn; a
// thread that cannot be started leaves its slice to this one.
TSliceResult CheckOnThreads(const TCopiedTexts& texts, const veskaro_columns& columns,
                            const TCodeTargets& targets, std::size_t threads) {
  const std::size_t count = texts.offsets.size() - 1;
  threads = std::max<std::size_t>(1, std::min(threads, count));
  std::vector<TSliceResult> results(threads);
  std::vector<std::thread> workers;
  const auto run = [&](std::size_t part) {
    results[part] =
        CheckSlice(texts, columns, targets, count * part / threads, count * (part + 1) / threads);
  };
  for (std::size_t part = 1; part < threads; ++part) {
    try {
      workers.emplace_back(run, part);
    } catch (const std::system_error&) {
      run(part);
    }
  }
  run(0);
  for (std::thread& worker : workers) worker.join();
  TSliceResult whole;
  for (const TSliceResult& result : results) {
    if (result.status != VESKARO_OK) whole.status = result.status;
    whole.namesFound = whole.namesFound && result.namesFound;
  }
  return whole;
}

// Fills call.columns with the answers for every value of values (see CheckColumns).
void CheckInto(TCheckCall& call, const py::sequence& values, const std::vector<int>& fields,
               std::size_t threads) {
  const std::vector<bool> wanted = WantedFields(fields);
  call.texts = CopyTexts(values);
  const TCopiedTexts& texts = call.texts;
  const std::size_t count = texts.offsets.size() - 1;
  MakeArrays(wanted, count, call.arrays);
  TColumnArrays& arrays = call.arrays;
  const veskaro_columns pointers = ColumnPointers(wanted, arrays);
  const TCodeTargets targets = CodeTargetsOf(arrays, pointers);
  TSliceResult result;
  ThrowUnlessOk(WithoutGil([&] {
    result = CheckOnThreads(texts, pointers, targets, threads);
    return result.status;
  }));
  if (!result.namesFound) throw std::runtime_error("a region name that the library's tables lack");

  const auto asked = [&wanted](veskaro_field field) { return wanted[field]; };
  py::dict& columns = call.columns;
  const auto nameOf = [](veskaro_field field) { return FieldNameStrs()[field]; };
  if (asked(VESKARO_FIELD_TEXT)) columns[nameOf(VESKARO_FIELD_TEXT)] = TextColumn(texts.values);
  if (asked(VESKARO_FIELD_VALID)) columns[nameOf(VESKARO_FIELD_VALID)] = arrays.valid;
  if (asked(VESKARO_FIELD_TYPE)) columns[nameOf(VESKARO_FIELD_TYPE)] = arrays.type;
  if (asked(VESKARO_FIELD_REGION_CODE))
    columns[nameOf(VESKARO_FIELD_REGION_CODE)] = arrays.regionCode;
  if (asked(VESKARO_FIELD_REGION)) columns[nameOf(VESKARO_FIELD_REGION)] = arrays.region.codes;
  if (asked(VESKARO_FIELD_BIRTH_DATE)) columns[nameOf(VESKARO_FIELD_BIRTH_DATE)] = arrays.birthDay;
  if (asked(VESKARO_FIELD_BIRTH_DAY)) columns[nameOf(VESKARO_FIELD_BIRTH_DAY)] = arrays.birthDay;
  if (asked(VESKARO_FIELD_SEX)) columns[nameOf(VESKARO_FIELD_SEX)] = arrays.sex;
  if (asked(VESKARO_FIELD_CHECKSUM)) columns[nameOf(VESKARO_FIELD_CHECKSUM)] = arrays.checksum;
  if (asked(VESKARO_FIELD_UPGRADED)) {
    // 18 bytes a number, all NUL where there is none.
    const char* const upgraded = arrays.upgraded.data();
    columns[nameOf(VESKARO_FIELD_UPGRADED)] = StrColumn(count, [upgraded](std::size_t i, char*) {
      const char* const number = upgraded + 18 * i;
      return number[0] != '\0' ? std::string_view(number, 18) : std::string_view();
    });
  }
  if (asked(VESKARO_FIELD_ERROR)) {
    // The batch's errors, "invalid UTF-8 at byte 3".
    const std::int64_t* const errorBytes = arrays.errorByte.data();
    py::array errors = StrColumn(count, [errorBytes](std::size_t i, char* scratch) {
      if (errorBytes[i] == 0) return std::string_view();
      return std::string_view(scratch, veskaro_error_message(errorBytes[i], scratch, 64));
    });
    MarkNotTextErrors(texts.values, texts.notText, errors);
    columns[nameOf(VESKARO_FIELD_ERROR)] = errors;
  }
  if (asked(VESKARO_FIELD_REASON)) {
    MarkNotTextReasons(texts, arrays.reason);
    columns[nameOf(VESKARO_FIELD_REASON)] = arrays.reason;
  }
  if (asked(VESKARO_FIELD_EXPECTED_CHECK))
    columns[nameOf(VESKARO_FIELD_EXPECTED_CHECK)] = arrays.expectedCheckCodes;
  if (asked(VESKARO_FIELD_REGION_AT_BIRTH))
    columns[nameOf(VESKARO_FIELD_REGION_AT_BIRTH)] = arrays.regionAtBirth.codes;
  if (asked(VESKARO_FIELD_REGION_DATED))
    columns[nameOf(VESKARO_FIELD_REGION_DATED)] = arrays.regionDated;
  if (asked(VESKARO_FIELD_REGION_NOW))
    columns[nameOf(VESKARO_FIELD_REGION_NOW)] = arrays.regionNow.codes;
}

// The answers for every value of texts as numpy arrays by field name, each of the form FormOf
// says: valid as bools; type, sex, checksum, reason and region_dated as the library's codes (0 for
// none); region_code and birth_day as int32 (VESKARO_MISSING_INT for none), birth_day also
// standing for birth_date; the names of regions and expected_check as positions among their
// categories; text, upgraded and error as objects, str or None. fields: the veskaro_field values
// asked for, all when empty. The check, and the categories' codes, run without the GIL on
// threads threads, each a slice of the texts.
py::dict CheckColumns(const py::sequence& values, const std::vector<int>& fields,
                      std::size_t threads) {
  auto call = std::make_unique<TCheckCall>();  // outside the try: never unwound at the exit
  try {
    CheckInto(*call, values, fields, threads);
  } catch (abi::__forced_unwind&) {
    WaitForTheProcessEnd();
  }
  return std::move(call->columns);
}

// The veskaro_field values of a comma-separated list of field names, in its order; ValueError
// with the library's message (the name at fault and all the names) when it refuses the list.
std::vector<int> ParseFields(const std::string& list) {
  veskaro_field_list fields{};
  fields.size = sizeof fields;
  const veskaro_status status = veskaro_parse_fields(list.data(), list.size(), &fields);
  if (status != VESKARO_OK) {
    std::string message(
        veskaro_field_list_message(status, list.data(), list.size(), &fields, nullptr, 0) + 1,
        '\0');
    veskaro_field_list_message(status, list.data(), list.size(), &fields, message.data(),
                               message.size());
    message.pop_back();
    throw py::value_error(message);
  }
  std::vector<int> codes(fields.fields, fields.fields + fields.count);
  return codes;
}

// The word of a field's kind, as the module names it: "text", "word", "integer", "date" or
// "boolean".
const char* KindWord(lookup::TFieldKind kind) {
  switch (kind) {
    case lookup::TFieldKind::text: return "text";
    case lookup::TFieldKind::word: return "word";
    case lookup::TFieldKind::integer: return "integer";
    case lookup::TFieldKind::date: return "date";
    case lookup::TFieldKind::boolean: return "boolean";
  }
  return "text";
}

// How check_columns hands a field's column: "name" for the names of regions (int16 positions
// among REGION_NAMES, -1 for none), "check" for expected_check (int8 positions among
// CHECK_CHARACTERS), "integer" for region_code (int32, MISSING_INT for none), else its kind's word.
const char* FormOf(const lookup::TFieldRow& row) {
  switch (row.field) {
    case lookup::TField::region:
    case lookup::TField::regionAtBirth:
    case lookup::TField::regionNow: return "name";
    case lookup::TField::expectedCheck: return "check";
    case lookup::TField::regionCode: return "integer";
    default: return KindWord(row.kind);
  }
}

// The record's fields in the batch's order, from the core's field table: (name, kind, words,
// form), the words those of a word field's values 1, 2, ... (its code 1 is the first word), the
// form that of its column from check_columns (FormOf).
py::list FieldTable() {
  py::list table;
  for (const lookup::TFieldRow& row : lookup::kFieldTable) {
    py::list words;
    for (std::size_t i = 0; i < row.wordCount; ++i) words.append(StrOf(row.words[i]));
    table.append(py::make_tuple(StrOf(row.name), KindWord(row.kind), words, FormOf(row)));
  }
  return table;
}

// The str of a string of the record, None where it has none.
py::object StrOrNone(std::string_view bytes) {
  return bytes.data() ? StrOf(bytes) : py::object(py::none());
}

// The str of a NUL-terminated text of the record, None where it is "".
py::object StrOrNone(const char* text) {
  return text[0] != '\0' ? StrOf(text) : py::object(py::none());
}

// The word of a word field's value, None for 0.
py::object WordOrNone(lookup::TField field, int value) {
  return StrOrNone(lookup::WordOf(field, static_cast<std::size_t>(value)));
}

// An int of the record, None where it is VESKARO_MISSING_INT.
py::object IntOrNone(std::int32_t value) {
  return value != VESKARO_MISSING_INT ? py::object(py::int_(value)) : py::object(py::none());
}

// The cell of field in the record of one value whose text column is text.
py::object RecordCell(lookup::TField field, const veskaro_record& record, const py::object& text) {
  using lookup::TField;
  switch (field) {
    case TField::text: return text;
    case TField::valid: return py::bool_(record.valid != 0);
    case TField::type: return WordOrNone(field, record.type);
    case TField::regionCode: {
      if (record.region_code == VESKARO_MISSING_INT) return py::none();
      char digits[16];
      const int size =
          std::snprintf(digits, sizeof digits, "%06d", static_cast<int>(record.region_code));
      return StrOf(std::string_view(digits, static_cast<std::size_t>(size)));
    }
    case TField::region: return StrOrNone(NameBytes(record.region));
    case TField::birthDate: {
      if (record.birth_day == VESKARO_MISSING_INT) return py::none();
      PyObject* const date =
          PyDate_FromDate(record.birth_year, record.birth_month, record.birth_day_of_month);
      if (!date) throw py::error_already_set();
      return py::reinterpret_steal<py::object>(date);
    }
    case TField::birthDay: return IntOrNone(record.birth_day);
    case TField::sex: return WordOrNone(field, record.sex);
    case TField::checksum: return WordOrNone(field, record.checksum);
    case TField::upgraded: return StrOrNone(record.upgraded);
    case TField::error: return StrOrNone(record.error);
    case TField::reason: return WordOrNone(field, record.reason);
    case TField::expectedCheck:
      return record.expected_check != '\0' ? StrOf(std::string_view(&record.expected_check, 1))
                                           : py::object(py::none());
    case TField::regionAtBirth: return StrOrNone(NameBytes(record.region_at_birth));
    case TField::regionDated: return WordOrNone(field, record.region_dated);
    case TField::regionNow: return StrOrNone(NameBytes(record.region_now));
  }
  return py::none();
}

// The record of one value as a dict of plain values by field name, in the batch's order, the value
// taken as CopyTexts takes it (the text of bytes decoded with \xHH for bytes that are no UTF-8);
// birth_date as a datetime.date.
py::dict CheckOne(const py::handle& value) {
  const TCopiedTexts texts = CopyTexts(py::make_tuple(value));
  veskaro_record record{};
  record.size = sizeof record;
  ThrowUnlessOk(veskaro_check(texts.missing.empty() ? texts.data.data() : nullptr,
                              texts.data.size(), &record));
  const bool isText = texts.notText.empty();
  if (!isText) record.reason = VESKARO_REASON_ENCODING;
  PyObject* const item = PySequence_Fast_ITEMS(texts.values.ptr())[0];
  py::object text = py::none();
  if (PyUnicode_Check(item)) {
    text = py::reinterpret_borrow<py::object>(item);
  } else if (PyBytes_Check(item)) {
    text = py::reinterpret_steal<py::object>(
        PyUnicode_DecodeUTF8(PyBytes_AS_STRING(item), PyBytes_GET_SIZE(item), "backslashreplace"));
    if (!text) throw py::error_already_set();
  }
  py::dict cells;
  const std::vector<py::object>& names = FieldNameStrs();
  for (std::size_t i = 0; i < lookup::kFieldCount; ++i)
    cells[names[i]] = RecordCell(lookup::kFieldTable[i].field, record, text);
  if (!isText) cells["error"] = NotTextError(item);
  return cells;
}

// True when value is a str or bytes that is a well-formed identity number.
bool IsValid(const py::handle& value) {
  std::vector<py::object> keep;
  std::string_view bytes;
  py::object digits;
  switch (KindOf(value.ptr())) {
    case TValueKind::text: bytes = StrBytes(value.ptr(), keep); break;
    case TValueKind::bytes:
      bytes = {PyBytes_AS_STRING(value.ptr()),
               static_cast<std::size_t>(PyBytes_GET_SIZE(value.ptr()))};
      break;
    case TValueKind::wholeNumber:
      digits = DigitsOf(value.ptr());
      if (!digits) return false;
      bytes = StrBytes(digits.ptr(), keep);
      break;
    case TValueKind::missing:
    case TValueKind::other: return false;
  }
  std::uint8_t valid = 0;
  veskaro_columns columns{};
  columns.size = sizeof columns;
  columns.valid = &valid;
  const char* const data = bytes.data();
  const std::size_t size = bytes.size();
  ThrowUnlessOk(veskaro_check_texts(&data, &size, 1, &columns));
  return valid != 0;
}

// The names code has had, in time order, as (name, first list, last list, last is current);
// the lists are YYYYMM numbers, both 0 for a name known only without dates.
py::list History(std::int32_t code) {
  std::size_t count = 0;
  veskaro_status status = veskaro_history(code, nullptr, sizeof(veskaro_history_row), 0, &count);
  if (status != VESKARO_OK && status != VESKARO_ERROR_TOO_SMALL) ThrowUnlessOk(status);
  std::vector<veskaro_history_row> rows(count);
  ThrowUnlessOk(
      veskaro_history(code, rows.data(), sizeof(veskaro_history_row), rows.size(), &count));
  py::list names;
  for (const veskaro_history_row& row : rows) {
    names.append(py::make_tuple(StrOf(NameBytes(row.name)), row.first_list, row.last_list,
                                row.last_is_current != 0));
  }
  return names;
}

// The day of a date as birth_day counts it, or None for no date of years 1 to 9999.
py::object DayOfDate(std::int32_t year, std::int32_t month, std::int32_t day) {
  const std::int32_t days = veskaro_day_of_date(year, month, day);
  return days == VESKARO_MISSING_INT ? py::none() : py::object(py::int_(days));
}

// count test numbers for the request (a region of regionDigits leading digits, -1 for any), as one
// str of 18 characters each; ValueError with the library's reason for a request no number can meet.
py::str Generate(std::size_t count, std::int32_t region, std::uint8_t regionDigits,
                 std::int32_t bornFrom, std::int32_t bornTo, int sex, std::uint64_t seed) {
  const veskaro_generate_request request{
      sizeof request, region, bornFrom, bornTo, static_cast<veskaro_sex>(sex), regionDigits, seed};
  std::string numbers(18 * count, '\0');
  char error[256] = "";
  const veskaro_status status = WithoutGil(
      [&] { return veskaro_generate(&request, numbers.data(), count, error, sizeof error); });
  if (status == VESKARO_ERROR_BAD_REQUEST) throw py::value_error(error);
  ThrowUnlessOk(status);
  return {numbers};
}

}  // namespace

PYBIND11_MODULE(_veskaro, module) {
  PyDateTime_IMPORT;
  if (!PyDateTimeAPI) throw py::error_already_set();
  module.doc() = "libveskaro's calls; use the module veskaro.";
  module.def("check_columns", &CheckColumns, py::arg("texts"), py::arg("fields"),
             py::arg("threads"));
  module.def("parse_fields", &ParseFields, py::arg("list"));
  module.def("history", &History, py::arg("code"));
  module.def("day_of_date", &DayOfDate, py::arg("year"), py::arg("month"), py::arg("day"));
  module.def("generate", &Generate, py::arg("count"), py::arg("region"), py::arg("region_digits"),
             py::arg("born_from"), py::arg("born_to"), py::arg("sex"), py::arg("seed"));
  module.def("check_one", &CheckOne, py::arg("value"));
  module.def("is_valid", &IsValid, py::arg("value"));
  module.def("set_missing_values", &SetMissingValues, py::arg("values"));
  module.attr("FIELD_TABLE") = FieldTable();
  module.attr("REGION_NAMES") = RegionNameList();
  module.attr("CHECK_CHARACTERS") = StrOf(kCheckCharacters);
  module.attr("MISSING_INT") = VESKARO_MISSING_INT;
  module.attr("SEX_MALE") = static_cast<int>(VESKARO_SEX_MALE);
  module.attr("SEX_FEMALE") = static_cast<int>(VESKARO_SEX_FEMALE);
  module.attr("library_version") = veskaro_version();
}
