"""The containers both modules show Python (kvoengine's StringSet, the mapper's EventListenerList
and TracksMap views, _KvoVelmoraPyApi's AssemblyVelmoraObjectPair): every use, however wrong,
ends in a Python exception or a result, never in a crash. Each case runs in an interpreter of
its own, so that a crash fails the case rather than pytest."""

import subprocess
import sys

import pytest

from conftest import PARTS

SETUP = f"""
import gc
import kvoengine
import KvoVelmoraPyApi
s = kvoengine.StringSet()
s.insert("a")
def mapper_view(read):
    simulation = kvoengine.Simulation()
    mapper = KvoVelmoraPyApi.VelmoraToKvoMapper(simulation, "parts")
    result = KvoVelmoraPyApi.load_from_file(simulation, {str(PARTS)!r}, {str(PARTS.parent)!r})
    mapper.mapObject(result.scene())
    return read(mapper)
"""

# (what is done, the exception it ends in, or None for a use that completes)
CASES = {
    "a found key's value": ('s.find("zz").value()', "AttributeError"),
    "erasing at a missing key's position": ('s.erase(s.find("zz"))', "AttributeError"),
    "the value at the start of an empty set": ("kvoengine.StringSet().begin().value()",
                                               "AttributeError"),
    "the value at the end": ("s.end().value()", "AttributeError"),
    "next past the end": ("i = iter(s); next(i); next(i)", "StopIteration"),
    "iterating after clear": ('i = iter(s); s.clear(); assert list(i) == ["a"]', None),
    "iterating while adding": ("m = kvoengine.StringSet([str(n) for n in range(1000)]); "
                               "[m.insert(t + 'x') for t in m]; assert len(m) == 2000", None),
    "equal_range of a missing key": ('s.equal_range("zz")[0].value()', "AttributeError"),
    "the start of a set that is gone": ("b = kvoengine.StringSet(['a']).begin(); gc.collect(); "
                                        "b.value()", "AttributeError"),
    "an index past the end": ("s[1]", "IndexError"),
    "an index before the start": ("s[-2]", "IndexError"),
    "swapping with None": ("s.swap(None)", "ValueError"),
    "a method of no set": ("kvoengine.StringSet.__len__(None)", "ValueError"),
    "a set of no texts": ("kvoengine.StringSet([1, 2])", "TypeError"),
    "a bare iterator": ("kvoengine.SwigPyIterator()", "AttributeError"),
    "inserting after erasing the last": ('s.erase("a"); s.insert("b"); assert list(s) == ["b"]',
                                         None),
    "a listener past the end of the list": (
        "mapper_view(lambda m: m.getEventListeners())[10**6]", "IndexError"),
    "a listener of a list whose mapper is gone": (
        "l = mapper_view(lambda m: m.getEventListeners()); gc.collect(); "
        "[x for x in l]; l[-len(l) - 1]", "IndexError"),
    "the tracks of a map whose mapper is gone": (
        "t = mapper_view(lambda m: m.getTracksMap()); gc.collect(); "
        "assert len(t.values()) == len(t) == 1", None),
    "a new list": ("kvoengine.EventListenerList()", "AttributeError"),
    "the assembly of an empty pair": (
        "p = KvoVelmoraPyApi.AssemblyVelmoraObjectPair(); assert p.first is None; "
        "assert not p.second.valid()", None),
    "the assembly of a pair that is gone": (
        "a = KvoVelmoraPyApi.AssemblyVelmoraObjectPair().second; gc.collect(); "
        "assert not a.valid()", None),
}


@pytest.mark.parametrize("case", CASES)
def test_a_container_use_raises_or_completes(case):
    code, exception = CASES[case]
    script = SETUP + f"""
try:
    exec({code!r})
except BaseException as error:
    print("raised", type(error).__name__)
else:
    print("completed")
"""
    completed = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                               check=False, timeout=120)
    assert completed.returncode == 0, f"exit {completed.returncode}: {completed.stderr}"
    expected = "completed" if exception is None else "raised " + exception
    assert completed.stdout.splitlines()[-1:] == [expected], completed.stderr
