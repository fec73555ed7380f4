"""Writes ModelTypes.i: the model classes of the built-in bundles as the module's type records.

Run as: model_types.py <output ModelTypes.i> <generated folder of a bundle>...

Each generated model class X (a class whose chain of first bases reaches velmora::Core::Object)
gives the type record "std::shared_ptr< X > *", a cast from it to the shared pointer of each of
its model bases up to velmora::Core::Object, and an entry of the table by which a model object is
handed to Python as its most derived class (MostDerived.i). The classes are read from the
generated headers: `namespace <qualified> {` and `class <Name> : public <Base>, ...`.
"""

import pathlib
import re
import sys

OBJECT = "velmora::Core::Object"
NAMESPACE = re.compile(r"^namespace ([A-Za-z_][\w:]*) \{", re.MULTILINE)
CLASS = re.compile(r"^class ([A-Za-z_]\w*) : public ([A-Za-z_][\w:]*)", re.MULTILINE)


def model_bases(folders):
    """{qualified class: qualified first base} of every generated class with a base."""
    bases = {}
    for folder in folders:
        for header in sorted(pathlib.Path(folder).glob("velmora/**/*.h")):
            text = header.read_text()
            namespace = NAMESPACE.search(text)
            if not namespace:
                continue
            for name, base in CLASS.findall(text):
                bases[f"{namespace.group(1)}::{name}"] = base
    return bases


def ancestors(name, bases):
    """The model bases of the class, nearest first, up to OBJECT; None when it reaches none."""
    chain = []
    while name in bases:
        name = bases[name]
        chain.append(name)
        if name == OBJECT:
            return chain
    return None


def interface(bases):
    chains = {name: ancestors(name, bases) for name in sorted(bases)}
    chains = {name: chain for name, chain in chains.items() if chain}
    lines = [
        "// Written by python/swig/model_types.py from the generated classes of the built-in",
        "// bundles; do not edit.",
        "",
        "%{",
    ]
    bundles = sorted({name.split("::")[1] for name in chains})
    lines += [f'#include "velmora/{bundle}/{bundle}.h"' for bundle in bundles]
    lines += [
        "",
        "namespace kvovelmora::python {",
        "",
        "// Each model class by its qualified name, with the maker of its holder from a model object",
        "// of the class.",
        "inline const ModelClass modelClasses[] = {",
    ]
    lines += [
        f'    {{"{name}", &makeModelHolder<{name}>, &holderDeletion<std::shared_ptr<{name}>>}},'
        for name in chains
    ]
    lines += ["};", "", "} // namespace kvovelmora::python", "%}", ""]
    lines.append(f"%types(std::shared_ptr< {OBJECT} > *);")
    for name, chain in chains.items():
        lines.append(f"%types(std::shared_ptr< {name} > *);")
        for base in chain:
            lines.append(f"%model_base_cast({name}, {base})")
    return "\n".join(lines) + "\n"


def main():
    output = pathlib.Path(sys.argv[1])
    output.write_text(interface(model_bases(sys.argv[2:])))


if __name__ == "__main__":
    main()
