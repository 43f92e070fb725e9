"""What the module's tests share: the built programs, logs made to order, convert's answers and
the expected values and texts, computed here independently of tezconv."""

import decimal
import fractions
import importlib
import os
import pathlib
import subprocess

import numpy as np
import pytest

SAMPLES = 60000
LOG_NAME = "vemo00_20140302103951.txt"


def need(module_name):
    """Imports a module the test needs; skips without it, except on CI, where it fails."""
    try:
        return importlib.import_module(module_name)
    except ImportError as error:
        if os.environ.get("CI") == "true":
            pytest.fail(f"{module_name} is missing on CI: {error}")
        pytest.skip(f"{module_name} is not installed")


def program(variable):
    path = os.environ.get(variable)
    if not path:
        pytest.fail(f"{variable} names no built program (run the tests through ctest)")
    return path


def write_log(path, counts):
    """Writes `counts` (any shape, 0-65,535) as a log of little-endian 16-bit counts."""
    np.asarray(counts, dtype="<u2").tofile(path)
    return path


def every_count(samples=SAMPLES):
    """Counts where value v of sample j holds (24 j + v) mod 65,536: all 65,536 of them."""
    return (np.arange(samples * 24, dtype=np.int64) % 65536).astype("<u2").reshape(samples, 2, 12)


def run_tezconv(*arguments, cwd=None):
    return subprocess.run([program("TEZCONV"), *arguments], capture_output=True, cwd=cwd,
                          timeout=120)


def convert_reason(path, out_dir, partial=False):
    """The reason convert prints for the one log `path`, or None when it converts it."""
    result = run_tezconv("convert", *(["--partial"] if partial else []), "-q", "-o",
                         str(out_dir), path)
    if result.returncode == 0:
        return None
    first = result.stderr.decode("utf-8", "replace").splitlines()[0]
    prefix = f"tezconv: {os.fsdecode(path)}: "
    assert first.startswith(prefix), first
    return first[len(prefix):]


def _nearest_float32(numerator, denominator):
    exact = fractions.Fraction(numerator, denominator)
    guess = np.float32(numerator / denominator)
    candidates = [np.nextafter(guess, np.float32(-np.inf)), guess,
                  np.nextafter(guess, np.float32(np.inf))]
    return min(candidates, key=lambda c: abs(fractions.Fraction(float(c)) - exact))


def _two_decimals(value):
    # Half away from zero on the float's exact value.
    return str(decimal.Decimal(float(value)).quantize(decimal.Decimal("0.01"),
                                                       rounding=decimal.ROUND_HALF_UP))


@pytest.fixture(scope="session")
def expected_values():
    """The engineering value of every count: the float32 nearest to count x 500 / 4095."""
    return np.array([_nearest_float32(500 * count, 4095) for count in range(65536)],
                    dtype=np.float32)


@pytest.fixture(scope="session")
def expected_texts(expected_values):
    """The two-decimal text of every count's engineering value."""
    return np.array([_two_decimals(value) for value in expected_values])


@pytest.fixture(scope="session")
def sample_log(tmp_path_factory):
    """make_sample_log's log, named as the dialogue's example."""
    folder = tmp_path_factory.mktemp("sample")
    subprocess.run([program("MAKE_SAMPLE_LOG")], cwd=folder, check=True, capture_output=True)
    return folder / LOG_NAME


@pytest.fixture
def every_count_log(tmp_path):
    return write_log(tmp_path / "vemo07_20140302103951.txt", every_count())


@pytest.fixture
def scratch(tmp_path):
    return pathlib.Path(tmp_path)
