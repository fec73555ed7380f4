"""The export classes from Python: the exporter's two constructor forms and their dispatch, its
naming functions, assemblies as documents and text, and the member names EnsureUniqueId gives
uuids against the caller's set of names."""

import pytest

import _KvoVelmoraPyApi as api
import KvoVelmoraPyApi
import KvoVelmoraTestKit as kit
import kvoengine

from conftest import DATA, PENDULUM, pointer, type_text

PROTOTYPES = (
    "Wrong number or type of arguments for overloaded function 'new_KvoToVelmoraMapper'.\n"
    "  Possible C/C++ prototypes are:\n" + "".join(
        f"    kvovelmora::KvoToVelmoraMapper::KvoToVelmoraMapper({arguments})\n" for arguments in [
            "kvoSDK::Simulation *,kvovelmora::KvoToVelmoraTrimeshMode,uint32_t,bool,bool,"
            "kvovelmora::KvoToVelmoraMaterialNamingRule",
            "kvoSDK::Simulation *,kvovelmora::KvoToVelmoraTrimeshMode,uint32_t,bool,bool",
            "kvoSDK::Simulation *,kvovelmora::KvoToVelmoraTrimeshMode,uint32_t,bool",
            "kvoSDK::Simulation *,kvovelmora::KvoToVelmoraTrimeshMode,uint32_t",
            "kvoSDK::Simulation *,kvovelmora::KvoToVelmoraTrimeshMode",
            "std::string const &,bool,uint32_t,bool,bool",
            "std::string const &,bool,uint32_t,bool",
            "std::string const &,bool,uint32_t",
            "std::string const &,bool"]))


@pytest.fixture(scope="module")
def loaded():
    simulation = kvoengine.Simulation()
    result = api.load_from_file(simulation, str(PENDULUM), str(DATA))
    return simulation, api.Result_assembly(result)


def uuids(assembly):
    """Three distinct engine uuids: the assembly's and its two bodies'."""
    engine = assembly.get()
    return [engine.getUuid()] + [engine.getRigidBody(name, True).getUuid()
                                 for name in ("support", "bob")]


# (arguments with "sim" for the simulation, a text the export shows, or None for the form that
# takes no simulation)
FORMS = [
    (["sim", 0], "density: 7800.000000"),
    (["sim", True, 2], "density: 7800.00\n"),
    (["sim", 1, 3, False, False, api.KvoToVelmoraMaterialNamingRule_KVO_UUID], "unique_name: \""),
    ([None, 2, 6], None),
    (["folder", True], None),
    (["folder", False, 1, True, True], None),
]


@pytest.mark.parametrize("arguments, shown", FORMS)
def test_the_exporter_is_made_in_either_form(loaded, arguments, shown):
    simulation, assembly = loaded
    arguments = [simulation if argument == "sim" else argument for argument in arguments]
    made = api.new_KvoToVelmoraMapper(*arguments)
    assert type_text(made) == "kvovelmora::KvoToVelmoraMapper *"
    exporter = KvoVelmoraPyApi.KvoToVelmoraMapper(*arguments)
    text = exporter.assemblyToVelmora(assembly)
    assert text.startswith("const Steel is Physics.Charges.LinearElasticMaterial:") == (
        shown is not None)
    if shown:
        assert shown in text
    api.delete_KvoToVelmoraMapper(made)
    assert pointer(made).own() is False


@pytest.mark.parametrize("arguments", [
    [], ["sim"], ["folder", 1], ["sim", 1, -1], ["sim", 1, 2**32], ["sim", 2**31],
    ["sim", 1, 6, 0], [b"folder", True], [1, 1],
])
def test_arguments_that_fit_no_form_raise_the_nine_prototypes(loaded, arguments):
    arguments = [loaded[0] if argument == "sim" else argument for argument in arguments]
    with pytest.raises(TypeError) as raised:
        api.new_KvoToVelmoraMapper(*arguments)
    assert str(raised.value) == PROTOTYPES


def test_more_than_six_arguments_raise_the_count_joined_with_the_prototypes(loaded):
    with pytest.raises(TypeError) as raised:
        api.new_KvoToVelmoraMapper(loaded[0], 0, 6, False, False, 1, 7)
    assert str(raised.value) == (
        "new_KvoToVelmoraMapper expected at most 6 arguments, got 7\nAdditional information:\n"
        + PROTOTYPES)


@pytest.mark.parametrize("mode, rule, text", [
    (3, 1, "Trimesh mode 3 is none of OBJ_EXPORT (0), INLINE (1) and CACHED (2)"),
    (-2**31, 1, f"Trimesh mode {-2**31} is none of OBJ_EXPORT (0), INLINE (1) and CACHED (2)"),
    (1, 7, "Material naming rule 7 is none of VELMORA_NAME (0), KVO_NAME (1) and KVO_UUID (2)"),
])
def test_settings_outside_the_enumerators_are_stored_and_refused_by_the_export(loaded, mode,
                                                                               rule, text):
    exporter = KvoVelmoraPyApi.KvoToVelmoraMapper(None, mode, 6, False, False, rule)
    for export in (exporter.assemblyToDocument, exporter.assemblyToVelmora):
        with pytest.raises(RuntimeError) as raised:
            export(loaded[1])
        assert str(raised.value) == text


def test_an_assembly_becomes_a_document_and_text_again_and_again(loaded):
    exporter = KvoVelmoraPyApi.KvoToVelmoraMapper(None, 1)
    document = exporter.assemblyToDocument(loaded[1])
    assert type_text(document) == "std::shared_ptr< velmora::Document > *"
    assert pointer(document).own()
    text = exporter.assemblyToVelmora(loaded[1])
    assert "Pendulum is Physics3D.System:" in text
    assert exporter.assemblyToVelmora(loaded[1]) == text


def test_a_uuid_met_twice_in_an_export_raises(loaded):
    twins = kit.assembly_with_twin_uuids()
    uuid = str(twins.get().getRigidBodies()[0].getUuid())
    exporter = KvoVelmoraPyApi.KvoToVelmoraMapper(None, 1)
    for export in (exporter.assemblyToDocument, exporter.assemblyToVelmora):
        with pytest.raises(RuntimeError) as raised:
            export(twins)
        assert str(raised.value) == f"UUID {uuid} used twice"


def test_names_come_from_engine_names_or_uuids(loaded):
    exporter = KvoVelmoraPyApi.KvoToVelmoraMapper(None, 1)
    uuid = uuids(loaded[1])[0]
    assert exporter.nameOrUuid("a.b.c", uuid) == "a_b_c"
    assert exporter.nameOrUuid("", uuid) == str(uuid)
    assert exporter.nameWithIndexOrUuid("a.b", 3, uuid) == "a_b_3"
    assert exporter.nameWithIndexOrUuid("a.b", 2**64 - 1, uuid) == f"a_b_{2**64 - 1}"
    assert exporter.nameWithIndexOrUuid("", 3, uuid) == str(uuid)


# (entry, arguments with "x" for the exporter and "u" for a uuid, exception, text)
REFUSED = [
    ("KvoToVelmoraMapper_nameWithIndexOrUuid", ["x", "a", -1, "u"], OverflowError,
     "in method 'KvoToVelmoraMapper_nameWithIndexOrUuid', argument 3 of type 'size_t'"),
    ("KvoToVelmoraMapper_nameWithIndexOrUuid", ["x", "a", 2**64, "u"], OverflowError,
     "in method 'KvoToVelmoraMapper_nameWithIndexOrUuid', argument 3 of type 'size_t'"),
    ("KvoToVelmoraMapper_nameWithIndexOrUuid", ["x", "a", 1.0, "u"], TypeError,
     "in method 'KvoToVelmoraMapper_nameWithIndexOrUuid', argument 3 of type 'size_t'"),
    ("KvoToVelmoraMapper_nameWithIndexOrUuid", ["x", "a", 1, None], ValueError,
     "invalid null reference in method 'KvoToVelmoraMapper_nameWithIndexOrUuid', argument 4 of "
     "type 'kvo::Uuid const &'"),
    ("KvoToVelmoraMapper_nameOrUuid", ["x", "a", None], ValueError,
     "invalid null reference in method 'KvoToVelmoraMapper_nameOrUuid', argument 3 of type "
     "'kvo::Uuid const &'"),
    ("KvoToVelmoraMapper_nameOrUuid", ["x", 3, "u"], TypeError,
     "in method 'KvoToVelmoraMapper_nameOrUuid', argument 2 of type 'kvo::Name const &'"),
    ("KvoToVelmoraMapper_assemblyToDocument", ["x", None], ValueError,
     "invalid null reference in method 'KvoToVelmoraMapper_assemblyToDocument', argument 2 of "
     "type 'kvoSDK::AssemblyRef const &'"),
    ("KvoToVelmoraMapper_assemblyToVelmora", ["x", None], ValueError,
     "invalid null reference in method 'KvoToVelmoraMapper_assemblyToVelmora', argument 2 of "
     "type 'kvoSDK::AssemblyRef const &'"),
    ("KvoToVelmoraMapper_assemblyToVelmora", ["x", "u"], TypeError,
     "in method 'KvoToVelmoraMapper_assemblyToVelmora', argument 2 of type "
     "'kvoSDK::AssemblyRef const &'"),
]


@pytest.mark.parametrize("entry, arguments, error, text", REFUSED)
def test_exporter_arguments_are_checked_before_anything_runs(loaded, entry, arguments, error,
                                                            text):
    values = {"x": KvoVelmoraPyApi.KvoToVelmoraMapper(None, 1), "u": uuids(loaded[1])[0]}
    with pytest.raises(error) as raised:
        getattr(api, entry)(*[values.get(a, a) if isinstance(a, str) else a for a in arguments])
    assert type(raised.value) is error and str(raised.value) == text


def test_each_uuid_gets_one_name_unique_against_the_callers_set(loaded):
    u1, u2, u3 = uuids(loaded[1])
    unique = KvoVelmoraPyApi.EnsureUniqueId()
    used = kvoengine.StringSet()
    assert unique.ensureUniqueId("arm.base", u1, used) == "arm_base"
    assert set(used) == {"arm_base"}
    assert unique.ensureUniqueId("arm.base", u2, used) == f"arm_base_{u2}"
    with pytest.raises(RuntimeError) as raised:
        unique.ensureUniqueId("other", u1, used)
    assert str(raised.value) == f"UUID {u1} used twice"
    assert unique.ensureUniqueId("", u1, used) == str(u1)
    assert unique.lookupId(u1) == "arm_base"
    assert unique.lookupId(u2) == f"arm_base_{u2}"
    # Every name chosen is reserved, so that no later name collides with it.
    assert set(used) == {"arm_base", f"arm_base_{u2}", str(u1)}
    unique.clear()
    for uuid in (u1, u3):
        with pytest.raises(RuntimeError) as raised:
            unique.lookupId(uuid)
        assert str(raised.value) == f"UUID {uuid} not found in names map"


@pytest.mark.parametrize("position, bad, error, text", [
    (2, None, ValueError, "invalid null reference in method 'EnsureUniqueId_ensureUniqueId', "
                          "argument 2 of type 'std::string const &'"),
    (3, None, ValueError, "invalid null reference in method 'EnsureUniqueId_ensureUniqueId', "
                          "argument 3 of type 'kvo::Uuid const &'"),
    (4, None, ValueError, "invalid null reference in method 'EnsureUniqueId_ensureUniqueId', "
                          "argument 4 of type 'std::unordered_set< std::string > &'"),
    (4, {"a"}, TypeError, "in method 'EnsureUniqueId_ensureUniqueId', argument 4 of type "
                          "'std::unordered_set< std::string > &'"),
    (3, "uuid", TypeError, "in method 'EnsureUniqueId_ensureUniqueId', argument 3 of type "
                           "'kvo::Uuid const &'"),
])
def test_ensure_unique_id_refuses_what_is_no_name_uuid_or_set(loaded, position, bad, error,
                                                              text):
    arguments = [api.new_EnsureUniqueId(), "name", uuids(loaded[1])[0], kvoengine.StringSet()]
    arguments[position - 1] = bad
    with pytest.raises(error) as raised:
        api.EnsureUniqueId_ensureUniqueId(*arguments)
    assert type(raised.value) is error and str(raised.value) == text
    with pytest.raises(ValueError, match="invalid null reference in method "
                                         "'EnsureUniqueId_lookupId', argument 2 of type "
                                         "'kvo::Uuid const &'"):
        api.EnsureUniqueId_lookupId(arguments[0], None)
