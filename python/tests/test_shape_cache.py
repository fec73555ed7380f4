"""KvoCache: the shape cache, held through a shared pointer."""

import gc

import pytest

import _KvoVelmoraPyApi as api
import KvoVelmoraPyApi
import KvoVelmoraTestKit as kit
import kvoengine

from conftest import DATA, is_bare, type_text


def test_a_uuid_is_consumed_once_flagged():
    cache = KvoVelmoraPyApi.KvoCache()
    assert cache.isConsumed("a") is False
    cache.flagAsConsumed("a")
    cache.flagAsConsumed("a")
    assert cache.isConsumed("a") is True
    assert cache.isConsumed("b") is False


def test_reads_of_a_uuid_not_cached_hold_nothing():
    cache = KvoVelmoraPyApi.KvoCache()
    shape = cache.readCollisionShape("missing")
    assert is_bare(shape)
    assert type_text(shape) == "std::optional< kvo::ref_ptr< kvoCollide::Shape > > *"
    assert shape.own() is True
    assert not kit.optional_shape(shape).valid()
    both = cache.readCollisionShapeAndTransform("missing")
    assert type_text(both) == (
        "std::optional< std::pair< kvo::ref_ptr< kvoCollide::Shape >,kvo::AffineMatrix4x4 > > *")


def test_a_read_holds_its_own_reference_to_the_shape(capfd):
    cache = KvoVelmoraPyApi.KvoCache()
    box = kvoengine.makeBox((0.5, 0.5, 0.5))
    shape = box.get()
    references = shape.referenceCount()
    cache.writeCollisionShape(box)
    cache.writeCollisionShape(box)
    assert capfd.readouterr().out.count(f"Cache collision for shape uuid: {shape.getUuid()}") == 1
    assert shape.referenceCount() == references + 1
    read = cache.readCollisionShape(str(shape.getUuid()))
    assert kit.optional_shape(read).get().getUuid() == shape.getUuid()
    assert shape.referenceCount() == references + 2
    api.delete_KvoCache(cache)
    assert cache.this.own() is False
    assert shape.referenceCount() == references + 1
    del read
    gc.collect()
    assert shape.referenceCount() == references


def test_an_assemblys_shapes_move_into_the_cache(simulation, pendulum):
    assembly = api.Result_assembly(pendulum)
    uuids = kit.shape_uuids(assembly)
    assert len(uuids) == 2
    cache = KvoVelmoraPyApi.KvoCache()
    cache.cacheShapes(assembly)
    assert kit.shape_uuids(assembly) == ()
    for uuid in uuids:
        assert kit.optional_shape(cache.readCollisionShape(uuid)).valid()


def test_a_cache_given_to_a_plug_in_outlives_its_python_object():
    context = kit.make_context([str(DATA)])
    cache = KvoVelmoraPyApi.KvoCache()
    cache.flagAsConsumed("kept")
    api.register_plugins(context, cache)
    del cache
    gc.collect()
    held = kit.plugin_cache(kit.context_plugin(context, ".kvo"))
    assert isinstance(held, KvoVelmoraPyApi.KvoCache)
    assert held.isConsumed("kept")


@pytest.mark.parametrize("function, arguments, error, text", [
    (api.KvoCache_readCollisionShape, (api.new_OptParams(), "u"), TypeError,
     "in method 'KvoCache_readCollisionShape', argument 1 of type 'kvovelmora::KvoCache *'"),
    (api.KvoCache_isConsumed, (api.new_OptParams(), "u"), TypeError,
     "in method 'KvoCache_isConsumed', argument 1 of type 'kvovelmora::KvoCache const *'"),
    (api.KvoCache_flagAsConsumed, (api.new_KvoCache(), None), ValueError,
     "invalid null reference in method 'KvoCache_flagAsConsumed', argument 2 of type "
     "'std::string const &'"),
    (api.KvoCache_flagAsConsumed, (api.new_KvoCache(), 1), TypeError,
     "in method 'KvoCache_flagAsConsumed', argument 2 of type 'std::string const &'"),
    (api.KvoCache_writeCollisionShape, (api.new_KvoCache(), None), ValueError,
     "invalid null reference in method 'KvoCache_writeCollisionShape', argument 2 of type "
     "'kvoCollide::ShapeRef const &'"),
    (api.KvoCache_writeCollisionShape, (api.new_KvoCache(), "box"), TypeError,
     "in method 'KvoCache_writeCollisionShape', argument 2 of type "
     "'kvoCollide::ShapeRef const &'"),
    (api.KvoCache_cacheShapes, (api.new_KvoCache(), None), ValueError,
     "invalid null reference in method 'KvoCache_cacheShapes', argument 2 of type "
     "'kvoSDK::AssemblyRef const &'"),
    (api.KvoCache_cacheShapes, (api.new_KvoCache(), kvoengine.makeSphere(1)), TypeError,
     "in method 'KvoCache_cacheShapes', argument 2 of type 'kvoSDK::AssemblyRef const &'"),
    (api.delete_KvoCache, (api.new_OptParams(),), TypeError,
     "in method 'delete_KvoCache', argument 1 of type 'kvovelmora::KvoCache *'"),
    (api.KvoCache_isConsumed, (api.new_KvoCache(),), TypeError,
     "KvoCache_isConsumed expected 2 arguments, got 1"),
    (api.KvoCache_isConsumed, (None, "u"), ValueError,
     "invalid null reference in method 'KvoCache_isConsumed', argument 1 of type "
     "'kvovelmora::KvoCache const *'"),
])
def test_a_cache_refuses_what_it_cannot_take(function, arguments, error, text):
    with pytest.raises(error) as raised:
        function(*arguments)
    assert type(raised.value) is error and str(raised.value) == text


def test_a_cache_holder_holding_nothing_is_refused_as_self(simulation):
    empty = KvoVelmoraPyApi.VelmoraToKvoMapper(simulation, "model").getKvoCache()
    assert isinstance(empty, KvoVelmoraPyApi.KvoCache)
    with pytest.raises(ValueError, match="invalid null reference in method "
                                         "'KvoCache_isConsumed', argument 1"):
        empty.isConsumed("u")
