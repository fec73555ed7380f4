"""The binding conventions every function follows: argument conversion, the count and overload
messages, exception translation, result conversion, pointer objects and deletion.

The parameter kinds the module's own functions lack (float, unsigned int, size_t) are probed
through the test kit's echo functions, which SWIG binds by the same conventions."""

import math

import pytest

import _KvoVelmoraPyApi as api
import KvoVelmoraPyApi
import KvoVelmoraTestKit as kit

from conftest import DATA, PENDULUM, pointer

FLOAT_MAX = 3.4028234663852886e38

# (probe, argument, result or the exception raised with its text)
CONVERSIONS = [
    (kit.echo_bool, True, True),
    (kit.echo_bool, False, False),
    (kit.echo_bool, 1, (TypeError, "in method 'echo_bool', argument 1 of type 'bool'")),
    (kit.echo_bool, None, (TypeError, "in method 'echo_bool', argument 1 of type 'bool'")),
    (kit.echo_double, 3, 3.0),
    (kit.echo_double, 2.5, 2.5),
    (kit.echo_double, math.inf, math.inf),
    (kit.echo_double, "3", (TypeError, "in method 'echo_double', argument 1 of type 'double'")),
    (kit.echo_double, None, (TypeError, "in method 'echo_double', argument 1 of type 'double'")),
    (kit.echo_float, 3, 3.0),
    (kit.echo_float, FLOAT_MAX, FLOAT_MAX),
    (kit.echo_float, math.inf, math.inf),
    (kit.echo_float, 1e39, (OverflowError, "in method 'echo_float', argument 1 of type 'float'")),
    (kit.echo_float, -1e39, (OverflowError, "in method 'echo_float', argument 1 of type 'float'")),
    (kit.echo_int, -2**31, -2**31),
    (kit.echo_int, 2**31 - 1, 2**31 - 1),
    (kit.echo_int, 2**31, (OverflowError, "in method 'echo_int', argument 1 of type 'int'")),
    (kit.echo_int, -2**31 - 1, (OverflowError, "in method 'echo_int', argument 1 of type 'int'")),
    (kit.echo_int, 1.0, (TypeError, "in method 'echo_int', argument 1 of type 'int'")),
    (kit.echo_int, True, (TypeError, "in method 'echo_int', argument 1 of type 'int'")),
    (kit.echo_int, False, (TypeError, "in method 'echo_int', argument 1 of type 'int'")),
    (kit.echo_unsigned, 2**32 - 1, 2**32 - 1),
    (kit.echo_unsigned, 2**32,
     (OverflowError, "in method 'echo_unsigned', argument 1 of type 'unsigned int'")),
    (kit.echo_unsigned, -1,
     (OverflowError, "in method 'echo_unsigned', argument 1 of type 'unsigned int'")),
    (kit.echo_unsigned, True,
     (TypeError, "in method 'echo_unsigned', argument 1 of type 'unsigned int'")),
    (kit.echo_size, 2**64 - 1, 2**64 - 1),
    (kit.echo_size, True, (TypeError, "in method 'echo_size', argument 1 of type 'size_t'")),
    (kit.echo_size, -1, (OverflowError, "in method 'echo_size', argument 1 of type 'size_t'")),
    (kit.echo_size, 2**64, (OverflowError, "in method 'echo_size', argument 1 of type 'size_t'")),
    (kit.echo_text, "gr\u00fc\u00df", "gr\u00fc\u00df"),
    (kit.echo_text, "a\x00b", "a\x00b"),
    (kit.echo_text, b"bytes",
     (TypeError, "in method 'echo_text', argument 1 of type 'std::string const &'")),
    (kit.echo_text, "\udcff",
     (TypeError, "in method 'echo_text', argument 1 of type 'std::string const &'")),
    (kit.echo_text, None,
     (ValueError, "invalid null reference in method 'echo_text', argument 1 of type "
                  "'std::string const &'")),
    (kit.echo_text_value, None,
     (TypeError, "in method 'echo_text_value', argument 1 of type 'std::string'")),
]


@pytest.mark.parametrize("probe, argument, expected", CONVERSIONS,
                         ids=lambda case: getattr(case, "__name__", None))
def test_arguments_convert_by_their_kind(probe, argument, expected):
    if isinstance(expected, tuple):
        error, text = expected
        with pytest.raises(error) as raised:
            probe(argument)
        assert type(raised.value) is error
        assert str(raised.value) == text
    else:
        result = probe(argument)
        assert result == expected
        assert type(result) is type(expected)


def prototypes(function, *lines):
    return (f"Wrong number or type of arguments for overloaded function '{function}'.\n"
            "  Possible C/C++ prototypes are:\n" + "".join(f"    {line}\n" for line in lines))


LOAD_FROM_FILE = prototypes(
    "load_from_file",
    "kvovelmora::load_from_file(kvoSDK::Simulation *,std::string const &,std::string const &,"
    "kvovelmora::OptParams)",
    "kvovelmora::load_from_file(kvoSDK::Simulation *,std::string const &,std::string const &)")

# (function, arguments, the TypeError's text)
COUNTS = [
    (api.OptParams_with_model_name, (api.new_OptParams(),),
     "OptParams_with_model_name expected 2 arguments, got 1"),
    (api.OptParams_with_model_name, (api.new_OptParams(), "a", "b"),
     "OptParams_with_model_name expected 2 arguments, got 3"),
    (api.load_from_file, (None, "a", "b", api.new_OptParams(), 5),
     "load_from_file expected at most 4 arguments, got 5\nAdditional information:\n"
     + LOAD_FROM_FILE),
    (api.load_from_file, (None, "a"), LOAD_FROM_FILE),
    (api.load_from_file, (None, b"a", "b"), LOAD_FROM_FILE),
    (api.load_from_file, (None, "a", "b", None), LOAD_FROM_FILE),
    (api.Result_swiginit, (1,), "swiginit expected 2 arguments, got 1"),
]


@pytest.mark.parametrize("function, arguments, text", COUNTS)
def test_counts_and_overloads_are_refused_with_the_prototypes(function, arguments, text):
    with pytest.raises(TypeError) as raised:
        function(*arguments)
    assert str(raised.value) == text


@pytest.mark.parametrize("fault, text", [("injected fault", "injected fault"),
                                         ("", "Unknown exception")])
def test_native_exceptions_become_runtime_errors(fault, text):
    with pytest.raises(RuntimeError) as raised:
        api.parseWithPlugin(kit.failing_plugin(fault), "key")
    assert type(raised.value) is RuntimeError
    assert str(raised.value) == text


def test_texts_come_back_with_surrogate_escapes_and_optional_texts_strictly():
    assert kit.non_utf8_text() == "a\udcffb"
    options = kit.options_named_non_utf8()
    assert isinstance(options, KvoVelmoraPyApi.OptParams)
    with pytest.raises(UnicodeDecodeError):
        api.OptParams_model_name(options)
    assert api.OptParams_uuidv5_namespace_id(options) is None


def test_text_and_error_lists_come_back_as_tuples(simulation):
    result = api.load_from_string(simulation, "Broken is Physics3D.System:\n    x is Nothing\n",
                                  str(DATA))
    errors = api.Result_errors(result)
    assert type(errors) is tuple and len(errors) == 1
    texts = api.get_error_strings(errors)
    assert type(texts) is tuple and len(texts) == 1 and type(texts[0]) is str
    assert api.get_error_strings(list(errors)) == texts
    assert api.get_error_strings(()) == ()


def test_pointer_objects_carry_ownership_and_a_chain(pendulum):
    this = pointer(pendulum)
    assert this.own() is True
    this.disown()
    assert this.own() is False
    this.acquire()
    assert this.own(False) is True
    assert this.own() is False
    this.own(True)
    assert this.next() is None
    other = pointer(api.new_OptParams())
    this.append(other)
    assert this.next() is other
    with pytest.raises(TypeError, match="Attempt to append a non SwigPyObject"):
        this.append(1)
    assert "kvovelmora::Result *" in repr(this)


def test_swiginit_appends_to_a_pointer_object_already_there():
    options = KvoVelmoraPyApi.OptParams()
    extra = api.new_OptParams()
    assert api.OptParams_swiginit(options, extra) is None
    assert options.this.next() is extra
    with pytest.raises(TypeError, match="Attempt to append a non SwigPyObject"):
        api.OptParams_swiginit(options, 1)


@pytest.mark.parametrize("deletion", [api.delete_Result, api.delete_OptParams,
                                      api.delete_KvoCache, api.delete_VelmoraToKvoMapper,
                                      api.delete_VelmoraMaterialManager,
                                      api.delete_AssemblyVelmoraObjectPair])
def test_deleting_none_does_nothing(deletion):
    assert deletion(None) is None


def test_a_deleted_object_is_no_longer_owned_and_methods_need_a_live_one():
    options = KvoVelmoraPyApi.OptParams().with_model_name("M")
    api.delete_OptParams(options)
    assert options.this.own() is False
    with pytest.raises(ValueError, match="invalid null reference in method "
                                         "'OptParams_model_name', argument 1"):
        api.OptParams_model_name(None)
    with pytest.raises(TypeError, match="in method 'OptParams_model_name', argument 1 of type "
                                        "'kvovelmora::OptParams \\*'"):
        api.OptParams_model_name(api.new_KvoCache())


def test_a_load_with_errors_prints_them_and_raises_nothing(simulation, capfd):
    result = api.load_from_file(simulation, str(PENDULUM), str(DATA),
                                api.OptParams_with_model_name(api.new_OptParams(), "Missing"))
    assert len(api.Result_errors(result)) > 0
    assert "Missing" in capfd.readouterr().out
