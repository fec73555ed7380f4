#!/usr/bin/python3
"""Writes docs/model-types.md, the reference of the built-in bundles' model types, from the
model files of bundles/*/model: for each bundle, each model, trait and constant its files declare
(named by the bundle and the folders below its model folder, as models name them), with the
model it extends, the traits it takes, the comment above it, and its members (name, type, default value and the
comment above each), its functions and the values it gives inherited members; then the
operators the bundle declares.

    /usr/bin/python3 scripts/model-reference.py           # writes docs/model-types.md
    /usr/bin/python3 scripts/model-reference.py --check   # exit 1 when the page is stale
"""

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[1]
PAGE = ROOT / "docs" / "model-types.md"

DECLARATION = re.compile(r"^(?:(const|trait) )?([A-Za-z_]\w*)(?: is ([\w.\[\]]+))?(?::\s*(.*))?$")
MEMBER = re.compile(r"^([A-Za-z_]\w*) (is|becomes) ([\w.\[\]]+)(?::\s*(.*))?$")
ASSIGNMENT = re.compile(r"^([A-Za-z_][\w.]*):\s*(.*)$")
FUNCTION = re.compile(r"^((?:static )?fn .*)$")


def cell(text):
    """Text for a table cell: pipes escaped."""
    return text.replace("|", "\\|")


class Model:
    def __init__(self, kind, name, base, value, about):
        self.kind, self.name, self.base, self.value, self.about = kind, name, base, value, about
        self.traits, self.members, self.functions, self.assignments = [], [], [], []


def comment_text(lines):
    return " ".join(line.lstrip("#").strip() for line in lines).strip()


def read_file(path, namespace):
    """The models and operators of one model file, in the order it declares them."""
    models, operators, comments, current = [], [], [], None
    for raw in path.read_text(encoding="utf-8").splitlines():
        line = raw.rstrip()
        stripped = line.strip()
        indent = len(line) - len(line.lstrip(" "))
        if not stripped:
            comments = []
            continue
        if stripped.startswith("#"):
            if indent <= 4:
                comments.append(stripped)
            continue
        if indent == 0:
            if stripped.startswith("operator "):
                operators.append(stripped[len("operator "):])
                current = None
            else:
                match = DECLARATION.match(stripped)
                if not match:
                    raise SystemExit(f"{path}: cannot read the declaration {stripped!r}")
                kind, name, base, value = match.groups()
                current = Model(kind or "", ".".join(namespace + [name]), base,
                                value if value else None, comment_text(comments))
                models.append(current)
        elif indent == 4 and current is not None:
            about = comment_text(comments)
            member = MEMBER.match(stripped)
            function = FUNCTION.match(stripped)
            assignment = ASSIGNMENT.match(stripped)
            if stripped.startswith("with "):
                current.traits.append(stripped[len("with "):])
            elif member:
                name, verb, type_name, value = member.groups()
                current.members.append((name, type_name if verb == "is" else f"becomes {type_name}",
                                        value or "", about))
            elif function:
                current.functions.append((function.group(1), about))
            elif assignment:
                name, value = assignment.groups()
                current.assignments.append((name, value or "(block)", about))
            else:
                raise SystemExit(f"{path}: cannot read the member {stripped!r}")
        comments = []
    return models, operators


def bundle_page(bundle):
    model_dir = bundle / "model"
    lines = [f"## {bundle.name}", ""]
    operators = []
    for path in sorted(model_dir.rglob("*.velmora")):
        if path.name == "config.velmora" and path.parent == model_dir:
            continue
        namespace = [bundle.name] + list(path.relative_to(model_dir).parent.parts)
        models, file_operators = read_file(path, namespace)
        operators += [(".".join(namespace), operator) for operator in file_operators]
        for model in models:
            title = f"{model.kind} `{model.name}`".strip()
            if model.base:
                title += f" is `{model.base}`"
            if model.value is not None:
                title += f": `{model.value}`"
            lines += [f"### {title}", "", f"`{path.relative_to(ROOT)}`", ""]
            if model.about:
                lines += [model.about, ""]
            if model.traits:
                lines += ["With " + ", ".join(f"`{trait}`" for trait in model.traits) + ".", ""]
            if model.members:
                lines += ["| member | type | default | about |", "| --- | --- | --- | --- |"]
                lines += [f"| `{name}` | `{cell(type_name)}` | {f'`{cell(value)}`' if value else ''}"
                          f" | {cell(about)} |" for name, type_name, value, about in model.members]
                lines.append("")
            if model.assignments:
                lines += ["| sets | to | about |", "| --- | --- | --- |"]
                lines += [f"| `{name}` | `{cell(value)}` | {cell(about)} |"
                          for name, value, about in model.assignments]
                lines.append("")
            for signature, about in model.functions:
                lines.append(f"- `{signature}`" + (f": {about}" if about else ""))
            if model.functions:
                lines.append("")
    if operators:
        lines += ["### Operators", ""]
        lines += [f"- `{namespace}`: `operator {operator}`" for namespace, operator in operators]
        lines.append("")
    return lines


def page():
    bundles = sorted(path.parent for path in ROOT.glob("bundles/*/model"))
    lines = ["# Model types of the built-in bundles", "",
             "Every model, trait and constant the built-in bundles declare, by bundle, with its",
             "members, their types and default values, and the comments of the bundles' model files.",
             "Written by `scripts/model-reference.py` from `bundles/*/model`: do not edit it by hand;",
             "a test fails when it differs from what the script writes.", ""]
    lines += [f"- [{bundle.name}](#{bundle.name.lower()})" for bundle in bundles]
    lines.append("")
    for bundle in bundles:
        lines += bundle_page(bundle)
    return "\n".join(lines).rstrip("\n") + "\n"


def main(arguments):
    text = page()
    if arguments == ["--check"]:
        if not PAGE.exists() or PAGE.read_text(encoding="utf-8") != text:
            print(f"{PAGE.relative_to(ROOT)} is stale: run /usr/bin/python3 "
                  "scripts/model-reference.py", file=sys.stderr)
            return 1
        return 0
    if arguments:
        print("usage: scripts/model-reference.py [--check]", file=sys.stderr)
        return 2
    PAGE.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
