// An optional text returned by reference: its value as a str, strictly decoded as UTF-8 (a text
// that is not UTF-8 raises UnicodeDecodeError), or None when it holds none.

%{
#include <optional>
#include <string>
%}

%typemap(out, noblock=1) std::optional< std::string > const & {
  if ($1->has_value()) {
    $result = PyUnicode_DecodeUTF8((*$1)->data(), static_cast<Py_ssize_t>((*$1)->size()), "strict");
    if (!$result) SWIG_fail;
  } else {
    $result = SWIG_Py_Void();
  }
}
