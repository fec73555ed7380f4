"""The docs' Python examples are the scripts the tests run: each indented block of
docs/python.md that follows a line naming an example of examples/python is that script, without
its docstring (a block in a list item indented as far as the item's text)."""

import re
import textwrap

import pytest

from conftest import SOURCE

DOCS = SOURCE / "docs" / "python.md"
EXAMPLES = SOURCE / "examples" / "python"


def blocks_after(name):
    """The indented blocks of the docs that follow the first paragraph naming `name`."""
    text = DOCS.read_text()
    start = text.index(f"`examples/python/{name}`")
    found = re.search(r"\n\n((?:(?:    .*)?\n)+)", text[start:])
    return textwrap.dedent(found.group(1).rstrip("\n")) + "\n"


@pytest.mark.parametrize("name", ["drive_joint.py", "swing.py", "remote_control.py"])
def test_a_docs_example_is_its_script(name):
    script = (EXAMPLES / name).read_text()
    body = script[script.index('"""', 3) + 3:].lstrip("\n") if script.startswith('"""') else script
    assert blocks_after(name) == body
