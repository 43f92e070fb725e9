"""The examples of docs/python.md, run against the module: each prints what the page says it
prints. TEZCONV_UPDATE_DOCS=1 writes what they print into the page instead of failing."""

import contextlib
import io
import os
import pathlib
import re
import subprocess

import pytest

from conftest import need, program

PAGE = pathlib.Path(os.environ.get("TEZCONV_SOURCE_DIR", ".")) / "docs" / "python.md"
EXAMPLE = re.compile(r"<!-- begin python-example (?P<name>[\w-]+) -->\n```python\n(?P<code>.*?)```\n"
                     r"<!-- end python-example (?P=name) -->\n"
                     r"<!-- begin python-output (?P=name) -->\n```text\n(?P<output>.*?)```\n"
                     r"<!-- end python-output (?P=name) -->", re.S)


@pytest.fixture(scope="module")
def folder(tmp_path_factory):
    folder = tmp_path_factory.mktemp("docs")
    make = program("MAKE_SAMPLE_LOG")
    subprocess.run([make], cwd=folder, check=True, capture_output=True)
    subprocess.run([make, "--short", "--name", "vemo05_short.txt"], cwd=folder, check=True,
                   capture_output=True)
    (folder / "logs").mkdir()
    for hour in range(4):
        subprocess.run([make, "--seed", str(hour + 1), "--name", f"vemo00_201403021{hour}0000.txt"],
                       cwd=folder / "logs", check=True, capture_output=True)
    return folder


def run_example(name, code):
    if name.startswith("dask"):
        need("dask")
        distributed = need("distributed")
    if name == "xarray":
        need("xarray")
        need("dask")
    printed = io.StringIO()
    with contextlib.ExitStack() as stack:
        if name == "dask-cluster":
            # A real cluster's address, here a local one's.
            # (Threads in this process, over TCP: the in-process transport of distributed
            # 2022.12 leaves a DataFrame reduction's tasks unreadable.)
            cluster = stack.enter_context(distributed.LocalCluster(
                n_workers=2, threads_per_worker=1, processes=False, protocol="tcp",
                host="127.0.0.1", dashboard_address=None))
            code = code.replace('"scheduler-address:8786"', repr(cluster.scheduler_address))
        with contextlib.redirect_stdout(printed):
            exec(compile(code, f"docs/python.md ({name})", "exec"), {"__name__": "__main__"})
    return printed.getvalue()


def test_examples_print_what_the_page_says(folder, monkeypatch):
    page = PAGE.read_text()
    examples = list(EXAMPLE.finditer(page))
    assert len(examples) >= 6, "the page's examples were not found"
    monkeypatch.chdir(folder)
    update = os.environ.get("TEZCONV_UPDATE_DOCS") is not None
    made = page
    differ = []
    for example in examples:
        printed = run_example(example["name"], example["code"])
        if printed != example["output"]:
            differ.append(f"{example['name']}:\n{printed}")
            made = made.replace(example.group(0), example.group(0).replace(
                "```text\n" + example["output"] + "```", "```text\n" + printed + "```"))
    if update:
        PAGE.write_text(made)
    else:
        assert not differ, ("the examples print otherwise; TEZCONV_UPDATE_DOCS=1 ctest --preset "
                            "default -R Python.docs writes them into the page:\n" +
                            "\n".join(differ))
