// The entries that run engine callbacks (a listener's preCollide, post, last, keyboard, ...) deviate
// from the guard of Guard.i: an exception that leaves the callback, a Python error carried through
// native code among them, is written to the engine's message stream as one record at level 4
// (kvo::NOTIFY_ERROR), tagged with the wrapper's name and the line given, and the entry returns to
// the interpreter without a result and without an error of its own, which the interpreter reports
// as SystemError. Errors in converting the arguments are raised as everywhere else.

%{
#include "kvo/Notify.h"
%}

// %step_callback(METHOD, LINE): METHOD (qualified) handles its exceptions so.
%define %step_callback(METHOD, LINE)
%exception METHOD {
  try {
    $action
  } catch (const std::exception& error) {
    kvo::Notify(kvo::NOTIFY_ERROR, "$wrapname", LINE) << error.what() << '\n' << kvo::endRecord;
    SWIG_fail;
  } catch (...) {
    kvo::Notify(kvo::NOTIFY_ERROR, "$wrapname", LINE) << "Unknown exception" << '\n' << kvo::endRecord;
    SWIG_fail;
  }
}
%enddef
