// The extension veskaro._veskaro: libveskaro's calls for Python, with plain values and numpy arrays
// in and out. The module veskaro (veskaro/__init__.py) makes pandas columns of them.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "veskaro.h"

namespace py = pybind11;

namespace {

// Raises ValueError with the library's description of a failed status.
void ThrowUnlessOk(veskaro_status status) {
  if (status != VESKARO_OK) throw py::value_error(veskaro_status_message(status));
}

// The texts of a column, copied into one buffer as UTF-8 with offsets, so that the check can run
// without the GIL while other threads change the objects. A str is its UTF-8 (a lone surrogate
// kept as the bytes it would have, which then are no UTF-8), bytes are themselves, and anything
// else is remembered as no text.
struct TCopiedTexts {
  std::string data;
  std::vector<std::int64_t> offsets{0};
  std::vector<std::size_t> notText;  // the positions of values that are no str or bytes
};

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

// Copies the texts of values (a list or tuple as it is, any other sequence made into one):
// first their bytes where they lie, then all of them at once into one buffer of the right size.
TCopiedTexts CopyTexts(const py::sequence& values) {
  const py::object fast =
      py::reinterpret_steal<py::object>(PySequence_Fast(values.ptr(), "texts must be a sequence"));
  if (!fast) throw py::error_already_set();
  const std::size_t count = static_cast<std::size_t>(PySequence_Fast_GET_SIZE(fast.ptr()));
  PyObject** const items = PySequence_Fast_ITEMS(fast.ptr());
  TCopiedTexts texts;
  std::vector<py::object> keep;
  std::vector<std::string_view> bytes(count);
  std::size_t total = 0;
  for (std::size_t i = 0; i < count; ++i) {
    PyObject* const item = items[i];
    if (PyUnicode_Check(item)) {
      bytes[i] = StrBytes(item, keep);
    } else if (PyBytes_Check(item)) {
      bytes[i] = {PyBytes_AS_STRING(item), static_cast<std::size_t>(PyBytes_GET_SIZE(item))};
    } else {
      texts.notText.push_back(i);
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

// Names that the library writes for a column, count of them or none, left uninitialised until
// then.
struct TNames {
  std::unique_ptr<veskaro_string[]> names;
  std::size_t count = 0;
};

// The numpy arrays that the library writes a column's answers into, one per field asked for.
struct TColumnArrays {
  py::array_t<bool> valid;
  py::array_t<std::uint8_t> type, sex, checksum, reason, regionDated;
  py::array_t<std::int32_t> regionCode, birthDay;
  py::array_t<char> upgraded, expectedCheck;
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

TColumnArrays MakeArrays(const std::vector<bool>& wanted, std::size_t count) {
  const auto asked = [&wanted](veskaro_field field) { return wanted[field]; };
  const bool birthDay = asked(VESKARO_FIELD_BIRTH_DATE) || asked(VESKARO_FIELD_BIRTH_DAY);
  const auto names = [count](bool wantedField) {
    return wantedField ? TNames{std::unique_ptr<veskaro_string[]>(new veskaro_string[count]), count}
                       : TNames{};
  };
  TColumnArrays arrays;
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
  arrays.regionAtBirth = names(asked(VESKARO_FIELD_REGION_AT_BIRTH));
  arrays.regionDated = ArrayIf<std::uint8_t>(asked(VESKARO_FIELD_REGION_DATED), count);
  arrays.regionNow = names(asked(VESKARO_FIELD_REGION_NOW));
  return arrays;
}

// A numpy array of objects of count elements whose cells the caller fills, each once, with
// FillCell.
py::array ObjectArray(std::size_t count) {
  return {py::dtype("O"), std::vector<py::ssize_t>{static_cast<py::ssize_t>(count)}};
}

// The cells of an array of objects.
PyObject** CellsOf(py::array& array) { return static_cast<PyObject**>(array.mutable_data()); }

// Fills a cell of an array of ObjectArray with value, None when it is NULL.
void FillCell(PyObject*& cell, PyObject* value) {
  cell = value ? value : Py_None;
  Py_INCREF(cell);
}

// Puts value into cell i of a filled array of objects, in place of what it held.
void SetCell(py::array& array, std::size_t i, py::object value) {
  PyObject** const cells = CellsOf(array);
  Py_XDECREF(cells[i]);
  cells[i] = value.release().ptr();
}

// The str of UTF-8 bytes that the library made (names of its tables, formed numbers).
py::object StrOf(const char* data, std::size_t size) {
  py::object text = py::reinterpret_steal<py::object>(
      PyUnicode_DecodeUTF8(data, static_cast<Py_ssize_t>(size), "strict"));
  if (!text) throw py::error_already_set();
  return text;
}

// Names of the library's tables as str, each made once: the same name is the same object; None
// where there is none.
py::array NameColumn(const TNames& names) {
  py::array column = ObjectArray(names.count);
  PyObject** const cells = CellsOf(column);
  std::unordered_map<const char*, py::object> made;
  for (std::size_t i = 0; i < names.count; ++i) {
    const veskaro_string name = names.names[i];
    if (!name.data) {
      FillCell(cells[i], nullptr);
      continue;
    }
    py::object& text = made[name.data];
    if (!text) text = StrOf(name.data, name.size);
    FillCell(cells[i], text.ptr());
  }
  return column;
}

// Region codes as the batch writes them, six digits with leading zeros; None where missing.
py::array RegionCodeColumn(const py::array_t<std::int32_t>& codes) {
  const std::size_t count = static_cast<std::size_t>(codes.size());
  py::array column = ObjectArray(count);
  PyObject** const cells = CellsOf(column);
  std::unordered_map<std::int32_t, py::object> made;
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t code = codes.data()[i];
    if (code == VESKARO_MISSING_INT) {
      FillCell(cells[i], nullptr);
      continue;
    }
    py::object& digits = made[code];
    if (!digits) {
      char text[16];
      const int size = std::snprintf(text, sizeof text, "%06d", static_cast<int>(code));
      digits = StrOf(text, static_cast<std::size_t>(size));
    }
    FillCell(cells[i], digits.ptr());
  }
  return column;
}

// The 18-character forms, 18 bytes each, as str; None where all bytes are NUL.
py::array UpgradedColumn(const py::array_t<char>& upgraded) {
  const std::size_t count = static_cast<std::size_t>(upgraded.size()) / 18;
  py::array column = ObjectArray(count);
  PyObject** const cells = CellsOf(column);
  for (std::size_t i = 0; i < count; ++i) {
    const char* const number = upgraded.data() + 18 * i;
    FillCell(cells[i], number[0] != '\0' ? StrOf(number, 18).ptr() : nullptr);
  }
  return column;
}

// The expected check characters as str of one character, each character made once; None where
// there is none.
py::array ExpectedCheckColumn(const py::array_t<char>& expected) {
  const std::size_t count = static_cast<std::size_t>(expected.size());
  py::array column = ObjectArray(count);
  PyObject** const cells = CellsOf(column);
  std::unordered_map<char, py::object> made;
  for (std::size_t i = 0; i < count; ++i) {
    const char check = expected.data()[i];
    if (check == '\0') {
      FillCell(cells[i], nullptr);
      continue;
    }
    py::object& text = made[check];
    if (!text) text = StrOf(&check, 1);
    FillCell(cells[i], text.ptr());
  }
  return column;
}

// The batch's errors, "invalid UTF-8 at byte 3"; None where there is none.
py::array ErrorColumn(const py::array_t<std::int64_t>& errorBytes) {
  const std::size_t count = static_cast<std::size_t>(errorBytes.size());
  py::array column = ObjectArray(count);
  PyObject** const cells = CellsOf(column);
  for (std::size_t i = 0; i < count; ++i) {
    const std::int64_t errorByte = errorBytes.data()[i];
    if (errorByte == 0) {
      FillCell(cells[i], nullptr);
      continue;
    }
    char message[64];
    const std::size_t size = veskaro_error_message(errorByte, message, sizeof message);
    FillCell(cells[i], StrOf(message, size).ptr());
  }
  return column;
}

// The texts given: each str as it is, bytes decoded from UTF-8 with \xHH for bytes that are
// none, as the batch's TSV writes them; None for values that are no text.
py::array TextColumn(const py::sequence& values) {
  const py::object fast =
      py::reinterpret_steal<py::object>(PySequence_Fast(values.ptr(), "texts must be a sequence"));
  if (!fast) throw py::error_already_set();
  const std::size_t count = static_cast<std::size_t>(PySequence_Fast_GET_SIZE(fast.ptr()));
  PyObject** const items = PySequence_Fast_ITEMS(fast.ptr());
  py::array column = ObjectArray(count);
  PyObject** const cells = CellsOf(column);
  for (std::size_t i = 0; i < count; ++i) {
    PyObject* const item = items[i];
    if (PyUnicode_Check(item)) {
      FillCell(cells[i], item);
    } else if (PyBytes_Check(item)) {
      const py::object text = py::reinterpret_steal<py::object>(PyUnicode_DecodeUTF8(
          PyBytes_AS_STRING(item), PyBytes_GET_SIZE(item), "backslashreplace"));
      if (!text) throw py::error_already_set();
      FillCell(cells[i], text.ptr());
    } else {
      FillCell(cells[i], nullptr);
    }
  }
  return column;
}

// The error of a value that is neither str nor bytes: "not a text: int".
py::str NotTextError(PyObject* value) {
  return py::str("not a text: {}").format(py::str(Py_TYPE(value)->tp_name));
}

// Gives the values that are no text the reason of a line that is no text, "encoding".
void MarkNotTextReasons(const std::vector<std::size_t>& notText,
                        py::array_t<std::uint8_t>& reasons) {
  for (const std::size_t i : notText) reasons.mutable_data()[i] = VESKARO_REASON_ENCODING;
}

// Gives the values that are no text an error that names their type.
void MarkNotTextErrors(const py::sequence& values, const std::vector<std::size_t>& notText,
                       py::array& errors) {
  if (notText.empty()) return;
  const py::object fast = py::reinterpret_steal<py::object>(PySequence_Fast(values.ptr(), ""));
  if (!fast) throw py::error_already_set();
  PyObject** const items = PySequence_Fast_ITEMS(fast.ptr());
  for (const std::size_t i : notText) SetCell(errors, i, NotTextError(items[i]));
}

// The answers for every value of texts as numpy arrays by field name: valid as bools; type, sex,
// checksum, reason and region_dated as the library's codes (0 for none); birth_day as int32
// (VESKARO_MISSING_INT for none), which also stands for birth_date; the rest as objects, str or
// None. fields: the veskaro_field values asked for, all when empty. The check runs without the GIL.
py::dict CheckColumns(const py::sequence& values, const std::vector<int>& fields) {
  const std::vector<bool> wanted = WantedFields(fields);
  const TCopiedTexts texts = CopyTexts(values);
  const std::size_t count = texts.offsets.size() - 1;
  TColumnArrays arrays = MakeArrays(wanted, count);
  const veskaro_columns pointers = ColumnPointers(wanted, arrays);
  veskaro_status status = VESKARO_OK;
  {
    const py::gil_scoped_release released;
    status = veskaro_check_buffer(texts.data.data(), texts.offsets.data(), count, &pointers);
  }
  ThrowUnlessOk(status);

  const auto asked = [&wanted](veskaro_field field) { return wanted[field]; };
  py::dict columns;
  if (asked(VESKARO_FIELD_TEXT)) columns["text"] = TextColumn(values);
  if (asked(VESKARO_FIELD_VALID)) columns["valid"] = arrays.valid;
  if (asked(VESKARO_FIELD_TYPE)) columns["type"] = arrays.type;
  if (asked(VESKARO_FIELD_REGION_CODE))
    columns["region_code"] = RegionCodeColumn(arrays.regionCode);
  if (asked(VESKARO_FIELD_REGION)) columns["region"] = NameColumn(arrays.region);
  if (asked(VESKARO_FIELD_BIRTH_DATE)) columns["birth_date"] = arrays.birthDay;
  if (asked(VESKARO_FIELD_BIRTH_DAY)) columns["birth_day"] = arrays.birthDay;
  if (asked(VESKARO_FIELD_SEX)) columns["sex"] = arrays.sex;
  if (asked(VESKARO_FIELD_CHECKSUM)) columns["checksum"] = arrays.checksum;
  if (asked(VESKARO_FIELD_UPGRADED)) columns["upgraded"] = UpgradedColumn(arrays.upgraded);
  if (asked(VESKARO_FIELD_ERROR)) {
    py::array errors = ErrorColumn(arrays.errorByte);
    MarkNotTextErrors(values, texts.notText, errors);
    columns["error"] = errors;
  }
  if (asked(VESKARO_FIELD_REASON)) {
    MarkNotTextReasons(texts.notText, arrays.reason);
    columns["reason"] = arrays.reason;
  }
  if (asked(VESKARO_FIELD_EXPECTED_CHECK))
    columns["expected_check"] = ExpectedCheckColumn(arrays.expectedCheck);
  if (asked(VESKARO_FIELD_REGION_AT_BIRTH))
    columns["region_at_birth"] = NameColumn(arrays.regionAtBirth);
  if (asked(VESKARO_FIELD_REGION_DATED)) columns["region_dated"] = arrays.regionDated;
  if (asked(VESKARO_FIELD_REGION_NOW)) columns["region_now"] = NameColumn(arrays.regionNow);
  return columns;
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

// The column names of the record, in the batch's order.
std::vector<std::string> FieldNames() {
  std::vector<std::string> names;
  names.reserve(VESKARO_FIELD_COUNT);
  for (int field = 0; field < VESKARO_FIELD_COUNT; ++field) {
    names.emplace_back(veskaro_field_name(static_cast<veskaro_field>(field)));
  }
  return names;
}

// The words of an enumeration's values 1, 2, ... as the batch writes them, from name.
template <class TEnum>
std::vector<std::string> WordsOf(const char* (*name)(TEnum)) {
  std::vector<std::string> words;
  for (int value = 1; name(static_cast<TEnum>(value)); ++value)
    words.emplace_back(name(static_cast<TEnum>(value)));
  return words;
}

// The words of each enumerated field, by field name: the code 1 is the first word.
py::dict Categories() {
  py::dict categories;
  categories["type"] = WordsOf(veskaro_type_name);
  categories["sex"] = WordsOf(veskaro_sex_name);
  categories["checksum"] = WordsOf(veskaro_checksum_name);
  categories["reason"] = WordsOf(veskaro_reason_name);
  categories["region_dated"] = WordsOf(veskaro_dated_name);
  return categories;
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
    names.append(py::make_tuple(StrOf(row.name.data, row.name.size), row.first_list, row.last_list,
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
      sizeof request, region, bornFrom, bornTo, static_cast<veskaro_sex>(sex), seed, regionDigits};
  std::string numbers(18 * count, '\0');
  char error[256] = "";
  veskaro_status status = VESKARO_OK;
  {
    const py::gil_scoped_release released;
    status = veskaro_generate(&request, numbers.data(), count, error, sizeof error);
  }
  if (status == VESKARO_ERROR_BAD_REQUEST) throw py::value_error(error);
  ThrowUnlessOk(status);
  return {numbers};
}

}  // namespace

PYBIND11_MODULE(_veskaro, module) {
  module.doc() = "libveskaro's calls; use the module veskaro.";
  module.def("check_columns", &CheckColumns, py::arg("texts"), py::arg("fields"));
  module.def("parse_fields", &ParseFields, py::arg("list"));
  module.def("history", &History, py::arg("code"));
  module.def("day_of_date", &DayOfDate, py::arg("year"), py::arg("month"), py::arg("day"));
  module.def("generate", &Generate, py::arg("count"), py::arg("region"), py::arg("region_digits"),
             py::arg("born_from"), py::arg("born_to"), py::arg("sex"), py::arg("seed"));
  module.attr("FIELDS") = FieldNames();
  module.attr("CATEGORIES") = Categories();
  module.attr("MISSING_INT") = VESKARO_MISSING_INT;
  module.attr("SEX_MALE") = static_cast<int>(VESKARO_SEX_MALE);
  module.attr("SEX_FEMALE") = static_cast<int>(VESKARO_SEX_FEMALE);
  module.attr("library_version") = veskaro_version();
}
