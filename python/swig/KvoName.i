// Engine names (kvo::Name) cross as str: a str's UTF-8 text becomes a name, a name comes back
// as a str. A name parameter refuses None as a text reference does (ValueError, null reference)
// and anything that is no text with TypeError naming the argument.

%include <std_string.i>

%{
#include "kvo/Name.h"
%}

%typemap(in, noblock=1) kvo::Name const & (kvo::Name name) {
  {
    std::string *text = 0;
    if ($input == Py_None) {
      %argument_nullref("$type", $symname, $argnum);
    }
    int res = SWIG_AsPtr_std_string($input, &text);
    if (!SWIG_IsOK(res) || !text) {
      %argument_fail(SWIG_TypeError, "$type", $symname, $argnum);
    }
    name = kvo::Name(*text);
    if (SWIG_IsNewObj(res)) delete text;
    $1 = &name;
  }
}

%typemap(typecheck, precedence=SWIG_TYPECHECK_STRING, noblock=1) kvo::Name const & {
  $1 = $input != Py_None && SWIG_CheckState(SWIG_AsPtr_std_string($input, (std::string **)0));
}

%typemap(out, noblock=1) kvo::Name const & {
  $result = SWIG_From_std_string($1->str());
}
%typemap(out, noblock=1) kvo::Name {
  $result = SWIG_From_std_string($1.str());
}
