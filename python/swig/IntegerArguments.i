// Integer parameters take Python's int and nothing else. A bool, which Python counts among the
// ints, is refused as any other wrong type is (TypeError "in method '<f>', argument <n> of type
// '<T>'"), not taken as 0 or 1; in an overloaded function it matches no integer parameter.

%fragment("VelmoraIntegerOnly", "header") %{
namespace kvovelmora::python {

// The conversion `AsVal` of an integer argument, refusing a bool before it.
template <typename T, int (*AsVal)(PyObject*, T*)>
struct IntegerOnly {
    static int convert(PyObject* object, T* value)
    {
        return PyBool_Check(object) ? SWIG_TypeError : AsVal(object, value);
    }
};

} // namespace kvovelmora::python
%}

%define %velmora_integer_argument(CheckCode, Type...)
%fragment(SWIG_AsVal_frag(Type));
%value_in_typemap(%arg(kvovelmora::python::IntegerOnly< Type, SWIG_AsVal(Type) >::convert),
                  "VelmoraIntegerOnly", Type);
%value_typecheck_typemap(%arg(CheckCode),
                         %arg(kvovelmora::python::IntegerOnly< Type, SWIG_AsVal(Type) >::convert),
                         "VelmoraIntegerOnly", Type);
%enddef

%velmora_integer_argument(%checkcode(INT16), short);
%velmora_integer_argument(%checkcode(UINT16), unsigned short);
%velmora_integer_argument(%checkcode(INT32), int);
%velmora_integer_argument(%checkcode(UINT32), unsigned int);
%velmora_integer_argument(%checkcode(INT64), long);
%velmora_integer_argument(%checkcode(UINT64), unsigned long);
%velmora_integer_argument(%checkcode(INT128), long long);
%velmora_integer_argument(%checkcode(UINT128), unsigned long long);
%velmora_integer_argument(%checkcode(SIZE), size_t);
%apply size_t { std::size_t };
%apply const size_t & { const std::size_t & };
