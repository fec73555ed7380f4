"""VelmoraToKvoMapper and VelmoraMaterialManager: mapping by hand."""

import gc

import pytest

import _KvoVelmoraPyApi as api
import KvoVelmoraPyApi
import KvoVelmoraTestKit as kit
import kvoengine

from conftest import DATA, PARTS, PENDULUM, type_text

PROTOTYPES = (
    "Wrong number or type of arguments for overloaded function 'new_VelmoraToKvoMapper'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    kvovelmora::VelmoraToKvoMapper::VelmoraToKvoMapper(kvoSDK::Simulation *,std::string "
    "const &,std::shared_ptr< kvovelmora::KvoCache >,std::shared_ptr< "
    "kvovelmora::VelmoraMaterialManager >,std::shared_ptr< velmora::ErrorReporter >)\n"
    "    kvovelmora::VelmoraToKvoMapper::VelmoraToKvoMapper(kvoSDK::Simulation *,std::string "
    "const &,std::shared_ptr< kvovelmora::KvoCache >,std::shared_ptr< "
    "kvovelmora::VelmoraMaterialManager >)\n"
    "    kvovelmora::VelmoraToKvoMapper::VelmoraToKvoMapper(kvoSDK::Simulation *,std::string "
    "const &,std::shared_ptr< kvovelmora::KvoCache >)\n"
    "    kvovelmora::VelmoraToKvoMapper::VelmoraToKvoMapper(kvoSDK::Simulation *,std::string "
    "const &)\n")


def scene_of(simulation, path, model=None):
    options = KvoVelmoraPyApi.OptParams()
    if model:
        options = options.with_model_name(model)
    return api.Result_scene(api.load_from_file(simulation, str(path), str(DATA), options))


def test_a_mapper_made_from_a_simulation_alone(simulation):
    mapper = KvoVelmoraPyApi.VelmoraToKvoMapper(simulation, "model.velmora")
    assert isinstance(mapper.getKvoCache(), KvoVelmoraPyApi.KvoCache)
    assert kit.error_count(mapper.getErrorReporter()) == 0
    assert not mapper.getPowerLine().valid()
    assert mapper.getSimulation().getTimeStep() == simulation.getTimeStep()
    assembly = mapper.mapObject(scene_of(simulation, PENDULUM))
    assert isinstance(assembly, kvoengine.AssemblyRef)
    assert assembly.get().getName() == "Pendulum"
    assert mapper.getPowerLine().get().getName() == "VelmoraPowerLine"
    assert kit.error_count(mapper.getErrorReporter()) == 0


@pytest.mark.parametrize("extra", [
    lambda: [KvoVelmoraPyApi.KvoCache()],
    lambda: [KvoVelmoraPyApi.KvoCache(), kit.shared_material_manager()],
    lambda: [KvoVelmoraPyApi.KvoCache(), kit.shared_material_manager(), kit.error_reporter()],
])
def test_the_argument_count_picks_the_constructor(simulation, extra):
    arguments = extra()
    mapper = KvoVelmoraPyApi.VelmoraToKvoMapper(simulation, "model.velmora", *arguments)
    mapper.getKvoCache().flagAsConsumed("seen")
    assert arguments[0].isConsumed("seen")


@pytest.mark.parametrize("arguments", [
    lambda sim: [sim, "model", None],
    lambda sim: [sim, "model", KvoVelmoraPyApi.KvoCache(), None],
    lambda sim: [sim, "model", KvoVelmoraPyApi.KvoCache(), KvoVelmoraPyApi.VelmoraMaterialManager()],
    lambda sim: [sim, 1],
    lambda sim: [sim],
    lambda sim: [],
    lambda sim: [KvoVelmoraPyApi.KvoCache(), "model"],
])
def test_the_constructor_refuses_with_its_prototypes(simulation, arguments):
    with pytest.raises(TypeError) as raised:
        api.new_VelmoraToKvoMapper(*arguments(simulation))
    assert str(raised.value) == PROTOTYPES


def test_six_arguments_are_counted_before_the_prototypes(simulation):
    with pytest.raises(TypeError) as raised:
        api.new_VelmoraToKvoMapper(simulation, "m", KvoVelmoraPyApi.KvoCache(),
                                   kit.shared_material_manager(), kit.error_reporter(), 6)
    assert str(raised.value) == ("new_VelmoraToKvoMapper expected at most 5 arguments, got 6\n"
                                 "Additional information:\n" + PROTOTYPES)


def test_a_mapper_without_a_simulation_or_reporter_refuses_to_map(simulation):
    scene = scene_of(simulation, PENDULUM)
    without_simulation = KvoVelmoraPyApi.VelmoraToKvoMapper(None, "model")
    assert without_simulation.getSimulation() is None
    with pytest.raises(RuntimeError, match="needs a simulation"):
        without_simulation.mapObject(scene)
    without_reporter = KvoVelmoraPyApi.VelmoraToKvoMapper(
        simulation, "model", KvoVelmoraPyApi.KvoCache(), kit.shared_material_manager(), None)
    assert without_reporter.getErrorReporter() is None
    with pytest.raises(RuntimeError, match="needs an error reporter"):
        without_reporter.mapObject(scene)
    with pytest.raises(RuntimeError, match="no object to map"):
        KvoVelmoraPyApi.VelmoraToKvoMapper(simulation, "model").mapObject(None)


def test_a_source_id_of_none_passes_dispatch_and_is_refused(simulation):
    with pytest.raises(ValueError) as raised:
        api.new_VelmoraToKvoMapper(simulation, None)
    assert str(raised.value) == ("invalid null reference in method 'new_VelmoraToKvoMapper', "
                                 "argument 2 of type 'std::string const &'")


def test_the_lookups_answer_for_what_the_mapper_made(simulation):
    scene = scene_of(simulation, PARTS)
    mapper = KvoVelmoraPyApi.VelmoraToKvoMapper(simulation, "parts")
    crate = kit.member(scene, "crate")
    ground = kit.member(scene, "ground")
    assert not mapper.lookupKvoRigidBody(crate).valid()
    assert not mapper.getKvoTerrainFor(ground).valid()
    mapper.mapObject(scene)
    assert mapper.lookupKvoRigidBody(crate).get().getName() == "crate"
    assert not mapper.lookupKvoRigidBody(None).valid()
    assert mapper.getKvoTerrainFor(ground).get().getName() == "ground"
    with pytest.raises(ValueError) as raised:
        mapper.getKvoTerrainFor(None)
    assert str(raised.value) == (
        "invalid null reference in method 'VelmoraToKvoMapper_getKvoTerrainFor', argument 2 of "
        "type 'std::shared_ptr< velmora::Terrain::Terrain > const &'")
    with pytest.raises(TypeError, match="argument 2 of type 'std::shared_ptr< "
                                        "velmora::Terrain::Terrain > const &'"):
        mapper.getKvoTerrainFor(crate)


def test_the_mappers_lists_are_views_that_keep_it_alive(simulation):
    mapper = KvoVelmoraPyApi.VelmoraToKvoMapper(simulation, "parts")
    tracks = mapper.getTracksMap()
    listeners = mapper.getEventListeners()
    assert isinstance(tracks, kvoengine.TracksMap)
    assert isinstance(listeners, kvoengine.EventListenerList)
    assert len(tracks) == 0
    mapper.mapObject(scene_of(simulation, PARTS))
    assert len(tracks) == 1
    del mapper
    gc.collect()
    assert len(tracks) == 1
    assert isinstance(tracks.values()[0], kvoengine.Track)
    assert len(listeners) == len(list(listeners))


@pytest.mark.parametrize("gear, index, warning", [
    (-1, 1, None),
    (-3, 0, "reverse gear number 3 out of 2 reverse gears"),
    (0, 2, None),
    (3, 5, None),
    (9, 7, "forward gear number 9 out of 5 forward gears"),
])
def test_gear_numbers_map_to_gear_box_indexes(simulation, capfd, gear, index, warning):
    gear_box = kit.member(scene_of(simulation, PARTS, "Gears"), "gears")
    capfd.readouterr()
    assert api.VelmoraToKvoMapper_mapGearBoxGear(gear_box, kit.engine_gear_box(8), gear) == index
    logged = capfd.readouterr().out
    assert (warning in logged) if warning else ("Signal had" not in logged)


# The engine gear box stands as ENGINE_BOX in the arguments.
ENGINE_BOX = object()


@pytest.mark.parametrize("arguments, error, text", [
    ((None, ENGINE_BOX, 0), RuntimeError, None),
    ((None, None, 0), ValueError,
     "invalid null reference in method 'VelmoraToKvoMapper_mapGearBoxGear', argument 2 of type "
     "'kvoDriveTrain::GearBoxRef const &'"),
    ((None, ENGINE_BOX, 2**31), OverflowError,
     "in method 'VelmoraToKvoMapper_mapGearBoxGear', argument 3 of type 'int'"),
    ((None, ENGINE_BOX, "1"), TypeError,
     "in method 'VelmoraToKvoMapper_mapGearBoxGear', argument 3 of type 'int'"),
    ((None, ENGINE_BOX), TypeError,
     "VelmoraToKvoMapper_mapGearBoxGear expected 3 arguments, got 2"),
])
def test_gear_mapping_refuses_what_it_cannot_take(arguments, error, text):
    arguments = [kit.engine_gear_box(8) if value is ENGINE_BOX else value for value in arguments]
    with pytest.raises(error) as raised:
        api.VelmoraToKvoMapper_mapGearBoxGear(*arguments)
    assert type(raised.value) is error
    assert text is None or str(raised.value) == text


def test_materials_of_scenes_merge_into_one_manager(simulation):
    manager = KvoVelmoraPyApi.VelmoraMaterialManager()
    assert manager.registerAndMergeScene(scene_of(simulation, PENDULUM)) is True
    assert manager.registerAndMergeScene(scene_of(simulation, PARTS)) is True
    with pytest.raises(ValueError) as raised:
        manager.registerAndMergeScene(None)
    assert str(raised.value) == (
        "invalid null reference in method 'VelmoraMaterialManager_registerAndMergeScene', "
        "argument 2 of type 'velmora::Physics3D::System const &'")
    crate = kit.member(scene_of(simulation, PARTS), "crate")
    assert "std::shared_ptr< velmora::Physics3D::Bodies::RigidBody >" in type_text(crate)
    with pytest.raises(TypeError, match="argument 2 of type 'velmora::Physics3D::System const &'"):
        manager.registerAndMergeScene(crate)
