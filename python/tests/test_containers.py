"""The containers both modules show Python (kvoengine's StringSet, the mapper's EventListenerList
and TracksMap views, _KvoVelmoraPyApi's AssemblyVelmoraObjectPair): every use, however wrong,
ends in a Python exception or a result, never in a crash, and an iteration ends. Each case runs
in an interpreter of its own, its address space bounded (but under the address sanitizer, which
reserves more), so that a crash or an iteration that never ends fails the case rather than
pytest or the machine."""

import os
import resource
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
def parts():
    simulation = kvoengine.Simulation()
    return KvoVelmoraPyApi.load_from_file(simulation, {str(PARTS)!r}, {str(PARTS.parent)!r})
def mapper_view(read):
    simulation = kvoengine.Simulation()
    mapper = KvoVelmoraPyApi.VelmoraToKvoMapper(simulation, "parts")
    result = KvoVelmoraPyApi.load_from_file(simulation, {str(PARTS)!r}, {str(PARTS.parent)!r})
    mapper.mapObject(result.scene())
    return read(mapper)
"""

# (what is done, the exception it ends in, or None for a use that completes)
PAIR = "KvoVelmoraPyApi.AssemblyVelmoraObjectPair()"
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
    "a pair as a list": (f"m = list({PAIR}); assert len(m) == 2 and m[0] is None "
                         "and not m[1].valid()", None),
    "a pair as a tuple": (f"assert len(tuple({PAIR})) == 2", None),
    "a value in a pair": (f"assert 5 not in {PAIR}", None),
    "unpacking a pair": (f"first, second = {PAIR}; assert first is None", None),
    "a pair's members from the end": (f"p = {PAIR}; assert p[-2] is None and not p[-1].valid()",
                                      None),
    "setting a pair's member by its index": (
        f"r = parts(); p = {PAIR}; p[0], p[1] = r.scene(), r.assembly(); "
        "assert p.first is not None and p.second.valid()", None),
    "an index past a pair's end": (f"{PAIR}[2]", "IndexError"),
    "an index far past a pair's end": (f"{PAIR}[7]", "IndexError"),
    "an index before a pair's start": (f"{PAIR}[-3]", "IndexError"),
    "an index far before a pair's start": (f"{PAIR}[-1001]", "IndexError"),
    "setting an index past a pair's end": (f"p = {PAIR}; p[2] = None", "IndexError"),
    "a text as a pair's index": (f"{PAIR}['first']", "TypeError"),
    "a value in a set": ("assert 'a' in s and 'b' not in s and list(s) == ['a']", None),
    "the listeners of a list, listed": (
        "l = mapper_view(lambda m: m.getEventListeners()); "
        "assert len(list(l)) == len(l) and 5 not in l", None),
    "the tracks of a map, iterated": ("list(mapper_view(lambda m: m.getTracksMap()))",
                                      "TypeError"),
}


def bounded():
    """Bounds the address space of the case's interpreter to 4 GB."""
    if "asan" not in os.environ.get("LD_PRELOAD", ""):
        resource.setrlimit(resource.RLIMIT_AS, (4 << 30, 4 << 30))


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
                               check=False, timeout=120, preexec_fn=bounded)
    assert completed.returncode == 0, f"exit {completed.returncode}: {completed.stderr}"
    expected = "completed" if exception is None else "raised " + exception
    assert completed.stdout.splitlines()[-1:] == [expected], completed.stderr
