"""The settings file is the one grelt writes for the same call: grelt view
hands out the file its calls pass (grelt's own writer), and the module's
text equals it byte for byte."""

import subprocess
import urllib.parse
import urllib.request

import pytest

import grelt
from conftest import host_env

# (keyword arguments, the same call's query)
CASES = [
    (dict(), dict()),
    (dict(height=24, offset=-3, scale=4, persistence="0.65", seed=7),
     dict(height=24, offset=-3, scale=4, persistence="0.65", seed=7)),
    (dict(persistence=0.65, seed=-1), dict(persistence="0.65", seed=-1)),
    (dict(persistence=".5", seed=4294967295, seamless=True), dict(persistence=".5", seed=4294967295, seamless=1)),
    (dict(persistence="2.5e-1", seed=2147483648), dict(persistence="2.5e-1", seed=2147483648)),
    (dict(persistence=0.1, seed=-2147483648), dict(persistence="0.1", seed=-2147483648)),
    (dict(persistence="+0.900", height=0, offset=128, scale=20), dict(persistence="+0.900", height=0, offset=128, scale=20)),
    (dict(persistence="1e-1", seed=0), dict(persistence="1e-1", seed=0)),
    (dict(persistence="00.5000000000", seed=3), dict(persistence="00.5000000000", seed=3)),
]


@pytest.fixture(scope="module")
def view(host, plugin):
    server = subprocess.Popen([host, "view", "--port", "0", "--plugin", plugin], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True, env=host_env())
    try:
        line = server.stdout.readline()
        assert "open http://127.0.0.1:" in line, line
        yield line.split("open ", 1)[1].split(" ", 1)[0].rstrip("/")
    finally:
        server.terminate()
        server.wait(timeout=10)


@pytest.mark.parametrize("settings,query", CASES)
def test_settings_text_equals_grelts_file(view, settings, query):
    address = f"{view}/api/settings.ini?" + urllib.parse.urlencode(dict(shape="sphere", **query))
    with urllib.request.urlopen(address, timeout=10) as answer:
        expected = answer.read().decode("utf-8")
    if "seed" not in query:
        # grelt view draws a seed when it is given none and writes it; the
        # module leaves it out, for the plug-in to seed itself.
        lines = expected.splitlines(keepends=True)
        drawn = [line for line in lines if line.startswith("GreltSeed=")]
        assert len(drawn) == 1, expected
        expected = "".join(line for line in lines if line not in drawn)
    assert grelt.settings_text(**settings) == expected
