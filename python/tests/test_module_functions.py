"""The module's functions: loading onto a simulation, serialising, preparing a loading context,
the log level, error texts, visuals and the file watch."""

import json
import math
import shutil

import pytest

import _KvoVelmoraPyApi as api
import KvoVelmoraPyApi
import KvoVelmoraTestKit as kit
import kvoengine

from conftest import DATA, PENDULUM, SOURCE, is_bare, type_text


def test_python_moves_a_body():
    simulation = kvoengine.Simulation()
    result = api.load_from_string(simulation, PENDULUM.read_text(), str(DATA))
    assert api.Result_errors(result) == ()
    assert simulation.add(api.Result_assembly(result))
    bob = api.Result_assembly(result).get().getRigidBody("bob", True)
    start = bob.getPosition()
    for _ in range(30):
        simulation.stepForward()
    assert math.dist(bob.getPosition(), start) > 0.05
    assert simulation.getTimeStamp() == pytest.approx(30 * simulation.getTimeStep())


def load_overload(function):
    return (f"Wrong number or type of arguments for overloaded function '{function}'.\n"
            "  Possible C/C++ prototypes are:\n"
            f"    kvovelmora::{function}(kvoSDK::Simulation *,std::string const &,std::string "
            "const &,kvovelmora::OptParams)\n"
            f"    kvovelmora::{function}(kvoSDK::Simulation *,std::string const &,std::string "
            "const &)\n")


@pytest.mark.parametrize("function", ["load_from_file", "load_from_string"])
@pytest.mark.parametrize("arguments, error, text", [
    (lambda sim: (sim, "x", str(DATA), None), TypeError, load_overload),
    (lambda sim: (sim, b"x", str(DATA)), TypeError, load_overload),
    (lambda sim: (sim, "x", str(DATA), api.new_KvoCache()), TypeError, load_overload),
    (lambda sim: (api.new_OptParams(), "x", str(DATA)), TypeError, load_overload),
    (lambda sim: (sim, None, str(DATA)), ValueError,
     lambda f: f"invalid null reference in method '{f}', argument 2 of type "
               "'std::string const &'"),
    (lambda sim: (sim, "x", None), ValueError,
     lambda f: f"invalid null reference in method '{f}', argument 3 of type "
               "'std::string const &'"),
    (lambda sim: (sim, "x", str(DATA / "missing")), RuntimeError,
     lambda f: f"No such file or directory \"{DATA / 'missing'}\" "),
    (lambda sim: (None, "x", str(DATA)), RuntimeError,
     lambda f: f"{f} needs a simulation to load into"),
])
def test_loads_refuse_what_they_cannot_take(simulation, function, arguments, error, text):
    with pytest.raises(error) as raised:
        getattr(api, function)(*arguments(simulation))
    assert type(raised.value) is error and str(raised.value) == text(function)


def test_a_model_serialises_as_json_with_the_roots_uuid_first():
    text = api.serialize_file(str(PENDULUM), str(DATA))
    document = json.loads(text)
    assert list(document)[0] == "uuid"
    assert document["uuid"] in document
    named = json.loads(api.serialize_file(str(PENDULUM), str(DATA),
                                          KvoVelmoraPyApi.OptParams().with_model_name("Still")))
    assert named[named["uuid"]]["__name"] != document[document["uuid"]]["__name"]


def test_a_model_with_errors_serialises_as_an_empty_object(tmp_path):
    broken = tmp_path / "Broken.velmora"
    broken.write_text("Broken is Physics3D.System:\n    x is Nothing\n")
    assert api.serialize_file(str(broken), str(DATA)) == "{}"
    with pytest.raises(ValueError, match="'serialize_file', argument 2 of type 'std::string"):
        api.serialize_file(str(broken), None)
    with pytest.raises(TypeError, match="expected at most 3 arguments, got 4"):
        api.serialize_file(str(broken), str(DATA), api.new_OptParams(), 4)


def test_a_context_gets_the_built_in_bundles_and_plug_ins():
    context = kit.make_context([str(DATA)])
    api.register_bundles(context)
    paths = kit.context_bundle_paths(context)
    assert paths[0] == str(DATA) and "Math" in paths[1]
    assert len(paths) == 12
    assert type_text(kit.context_plugin(context, ".urdf")) == "std::shared_ptr< velmora::Plugin > *"
    with pytest.raises(RuntimeError):
        api.parseWithPlugin(kit.context_plugin(context, ".urdf"), "key")
    api.register_plugins(context)
    arm = SOURCE / "examples" / "first-model" / "arm.urdf"
    assert "shoulder" in api.parseWithPlugin(kit.context_plugin(context, ".urdf"), str(arm))
    assert kit.context_plugin(context, ".kvo") is not None


@pytest.mark.parametrize("cache", [lambda: None, lambda: KvoVelmoraPyApi.KvoCache()])
def test_plug_ins_get_the_cache_given(cache):
    context = kit.make_context([str(DATA)])
    given = cache()
    api.register_plugins(context, given)
    held = kit.plugin_cache(kit.context_plugin(context, ".kvo"))
    if given is None:
        with pytest.raises(ValueError):
            held.isConsumed("u")
    else:
        given.flagAsConsumed("shared")
        assert held.isConsumed("shared")


@pytest.mark.parametrize("function, arguments, error, text", [
    (api.register_bundles, (None,), ValueError,
     "invalid null reference in method 'register_bundles', argument 1 of type "
     "'velmora::Core::Api::VelmoraContext &'"),
    (api.register_bundles, (api.new_KvoCache(),), TypeError,
     "in method 'register_bundles', argument 1 of type 'velmora::Core::Api::VelmoraContext &'"),
    (api.register_plugins, (None,), ValueError,
     "invalid null reference in method 'register_plugins', argument 1 of type "
     "'velmora::Core::Api::VelmoraContext &'"),
    (api.register_plugins, (api.new_KvoCache(),), TypeError,
     "Wrong number or type of arguments for overloaded function 'register_plugins'.\n"
     "  Possible C/C++ prototypes are:\n"
     "    kvovelmora::register_plugins(velmora::Core::Api::VelmoraContext &,std::shared_ptr< "
     "kvovelmora::KvoCache >)\n"
     "    kvovelmora::register_plugins(velmora::Core::Api::VelmoraContext &)\n"),
    (api.set_log_level, ("loud",), RuntimeError, "loud is not a valid loglevel"),
    (api.set_log_level, (None,), ValueError,
     "invalid null reference in method 'set_log_level', argument 1 of type "
     "'std::string const &'"),
    (api.set_log_level, (3,), TypeError,
     "in method 'set_log_level', argument 1 of type 'std::string const &'"),
    (api.check_if_migrate_hint_is_justified, ("0.16.8", None), ValueError,
     "invalid null reference in method 'check_if_migrate_hint_is_justified', argument 2 of "
     "type 'velmora::Errors const &'"),
    (api.check_if_migrate_hint_is_justified, ("0.16.8", "errors"), TypeError,
     "in method 'check_if_migrate_hint_is_justified', argument 2 of type "
     "'velmora::Errors const &'"),
    (api.check_if_migrate_hint_is_justified, (None, ()), ValueError,
     "invalid null reference in method 'check_if_migrate_hint_is_justified', argument 1 of "
     "type 'std::string const &'"),
    (api.parse_and_evaluate_string, (str(DATA), "M is Physics3D.System\n", None), ValueError,
     "invalid null reference in method 'parse_and_evaluate_string', argument 3 of type "
     "'std::string const &'"),
    (api.parseWithPlugin, (api.new_KvoCache(), "key"), TypeError,
     "in method 'parseWithPlugin', argument 1 of type 'std::shared_ptr< velmora::Plugin >'"),
    (api.parseWithPlugin, (None, "key"), RuntimeError, None),
    (api.get_error_strings, (None,), ValueError,
     "invalid null reference in method 'get_error_strings', argument 1 of type "
     "'velmora::Errors const &'"),
    (api.get_error_strings, ([1],), TypeError,
     "in method 'get_error_strings', argument 1 of type 'velmora::Errors const &'"),
])
def test_functions_refuse_what_they_cannot_take(function, arguments, error, text):
    with pytest.raises(error) as raised:
        function(*arguments)
    assert type(raised.value) is error
    assert text is None or str(raised.value) == text


@pytest.mark.parametrize("level", ["trace", "debug", "info", "warn", "error", "critical"])
def test_the_log_level_is_set_by_name(level):
    assert api.set_log_level(level) is None
    api.set_log_level("info")


def test_no_migration_hint_without_an_old_bundle(simulation):
    errors = api.Result_errors(api.load_from_string(simulation, "B is Nothing\n", str(DATA)))
    assert api.check_if_migrate_hint_is_justified("0.16.8", errors) == ""
    assert api.check_if_migrate_hint_is_justified("0.16.8", ()) == ""


def test_evaluation_alone_answers_a_bare_pair_also_for_errors():
    for source in ["M is Physics3D.System\n", "M is Nothing\n"]:
        pair = api.parse_and_evaluate_string(str(DATA), source, "")
        assert is_bare(pair) and pair.own() is True
        assert type_text(pair).startswith("std::pair< std::shared_ptr< velmora::Core::Object >,")


def test_a_plug_in_parses_a_file_into_model_text():
    arm = SOURCE / "examples" / "first-model" / "arm.urdf"
    text = api.parseWithPlugin(kit.urdf_plugin(), str(arm))
    assert "shoulder" in text and "elbow" in text
    context = kit.make_context([str(DATA)])
    with pytest.raises(RuntimeError):
        api.parseWithPlugin(kit.context_plugin(context, ".urdf"), str(arm))


def test_error_texts_follow_the_errors(simulation):
    errors = api.Result_errors(api.load_from_string(
        simulation, "A is Physics3D.System:\n    x is Nothing\n    y is Nowhere\n", str(DATA)))
    texts = api.get_error_strings(errors)
    assert len(texts) == len(errors) == 2
    assert all(text.startswith("<no file>:") for text in texts)


def visuals_overload():
    return ("Wrong number or type of arguments for overloaded function 'addVisuals'.\n"
            "  Possible C/C++ prototypes are:\n"
            "    kvovelmora::addVisuals(kvovelmora::Result,osg::Group *,bool)\n"
            "    kvovelmora::addVisuals(kvovelmora::Result,osg::Group *)\n")


def test_visuals_go_under_the_viewers_root():
    app = kvoengine.ExampleApplication()
    result = api.load_from_file(app.getSimulation(), str(PENDULUM), str(DATA))
    root = app.getSceneRoot()
    children = root.getNumChildren()
    assert api.addVisuals(result, root) is True
    assert root.getNumChildren() > children
    assert api.addVisuals(result, root, True) is True
    api.addDeformableVisualUpdaters(result, root)
    for arguments in [(result, root, 1), (None, root), (result, api.new_KvoCache())]:
        with pytest.raises(TypeError) as raised:
            api.addVisuals(*arguments)
        assert str(raised.value) == visuals_overload()
    with pytest.raises(RuntimeError):
        api.addVisuals(result, None)
    with pytest.raises(RuntimeError):
        api.addDeformableVisualUpdaters(result, None)
    with pytest.raises(ValueError, match="'addDeformableVisualUpdaters', argument 1 of type "
                                         "'kvovelmora::Result'"):
        api.addDeformableVisualUpdaters(None, root)


def test_the_model_file_is_watched_from_the_viewer(tmp_path):
    model = tmp_path / "Pendulum.velmora"
    shutil.copy(PENDULUM, model)
    app = kvoengine.ExampleApplication()
    api.add_file_changed_listener(app, str(model))
    app.frame()
    assert app.getTimeStamp() > 0
    with pytest.raises(RuntimeError):
        api.add_file_changed_listener(None, str(model))
    with pytest.raises(RuntimeError):
        api.add_file_changed_listener(app, str(tmp_path / "missing.velmora"))
    with pytest.raises(ValueError, match="'add_file_changed_listener', argument 2 of type "
                                         "'std::string const &'"):
        api.add_file_changed_listener(app, None)
    with pytest.raises(TypeError, match="'add_file_changed_listener', argument 1 of type "
                                        "'kvoOSG::ExampleApplication \\*'"):
        api.add_file_changed_listener(kvoengine.Group(), str(model))
