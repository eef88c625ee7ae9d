"""A background measured in a sideband: the Python keywords b_sideband=
and tau= give fcpoisson --b-sideband and --tau's doubles, bit for bit, and
refuse what the tool refuses."""

import subprocess

import pytest

import norvex
from conftest import bits, run_csv

SIDEBAND = [("10", "5"), ("0", "0.25"), ("40", "20")]


@pytest.mark.parametrize("m, tau", SIDEBAND)
def test_intervals_and_limits_equal_the_tools(fcpoisson, m, tau):
    rows, status, stderr = run_csv([fcpoisson, "--format", "csv", "--method", "fc,cls,bayes", "--cl", "0.9,0.68",
                                    "--b-sideband", m, "--tau", tau, "--eff", "0.42", "--eff-sigma", "0.06",
                                    "--nuisance", "lognormal", "--", "0", "4", "9"])
    assert status == 0, stderr
    assert len(rows) == 3 * 2 * 3
    for row in rows:
        assert (row["b_sideband"], bits(row["tau"])) == (m, bits(tau))
        got = norvex.poisson_interval(int(row["n"]), cl=float(row["cl"]), method=row["method"], eff=0.42,
                                      eff_sigma=0.06, nuisance="lognormal", b_sideband=int(m), tau=float(tau))
        assert [bits(got.lower), bits(got.upper)] == [bits(row["lower"]), bits(row["upper"])], row


def test_expected_limits_and_sensitivity_equal_the_tools(fcpoisson):
    rows, status, stderr = run_csv([fcpoisson, "--expected", "--format", "csv", "--method", "fc,cls", "--cl", "0.9",
                                    "--b-sideband", "10", "--tau", "5"])
    assert status == 0, stderr
    fields = ["mean", "minus2", "minus1", "median", "plus1", "plus2"]
    for row in rows:
        got = norvex.poisson_expected(cl=0.9, method=row["method"], b_sideband=10, tau=5)
        assert [bits(v) for v in got] == [bits(row[f]) for f in fields]
    rows, status, stderr = run_csv([fcpoisson, "--sensitivity", "--format", "csv", "--cl", "0.9",
                                    "--b-sideband", "10", "--tau", "5"])
    assert status == 0, stderr
    sensitivity = norvex.poisson_sensitivity(cl=0.9, b_sideband=10, tau=5)
    assert bits(sensitivity) == bits(rows[0]["sensitivity"])
    # Feldman-Cousins's expected mean is the sensitivity, as without a sideband
    assert norvex.poisson_expected(cl=0.9, b_sideband=10, tau=5).mean == sensitivity


def test_coverage_equals_the_tools(fcpoisson):
    rows, status, stderr = run_csv([fcpoisson, "--coverage", "--format", "csv", "--cl", "0.9", "--tau", "5",
                                    "--mu", "0.5,3", "--", "2"])
    assert status == 0, stderr
    for row in rows:
        got = norvex.poisson_coverage(2.0, float(row["mu"]), 0.9, tau=5)
        assert bits(got) == bits(row["coverage"])
        assert 0.85 < got <= 1


@pytest.mark.parametrize("call, error, says", [
    (lambda: norvex.poisson_interval(4, 2.0, b_sideband=10, tau=5), ValueError, "give one or the other"),
    (lambda: norvex.poisson_interval(4, b_sideband=10), TypeError, "go together"),
    (lambda: norvex.poisson_interval(4), TypeError, "needs b"),
    (lambda: norvex.poisson_interval(4, b_sideband=2.5, tau=5), ValueError, "b_sideband = 2.5"),
    (lambda: norvex.poisson_interval(4, b_sideband=-1, tau=5), ValueError, "b_sideband = -1"),
    (lambda: norvex.poisson_interval(4, b_sideband=True, tau=5), TypeError, "b_sideband"),
    (lambda: norvex.poisson_interval(4, b_sideband=10, tau=-1), ValueError, "tau -1"),
    (lambda: norvex.poisson_interval(4, b_sideband=10, tau=float("nan")), ValueError, "tau nan"),
    (lambda: norvex.poisson_interval(4, b_sideband=10, tau=1e-4), ValueError, "tau 0.0001"),
    (lambda: norvex.poisson_interval(4, b_sideband=10, tau=5, b_sigma=0.5), ValueError, "b_sigma 0.5"),
    (lambda: norvex.poisson_coverage(2.0, 1.0, b_sideband=10, tau=5), ValueError, "without b_sideband"),
])
def test_refusals_name_the_value(call, error, says):
    with pytest.raises(error, match=None) as raised:
        call()
    assert says in str(raised.value)


@pytest.mark.parametrize("arguments, says", [
    (["--b-sideband", "10", "4"], "--b-sideband needs --tau"),
    (["--tau", "5", "4"], "--tau needs --b-sideband"),
    (["--b-sideband", "10", "--tau", "5", "--b-sigma", "0.5", "4"], "give one or the other"),
    (["--b-sideband", "2.5", "--tau", "5", "4"], '"2.5" is not a whole number'),
    (["--b-sideband", "10001", "--tau", "5", "4"], '"10001" is not a whole number'),
    (["--b-sideband", "10", "--tau", "0", "4"], 'tau "0" is not a number above 0'),
    (["--b-sideband", "10", "--tau", "-2", "4"], 'tau "-2" is not a number above 0'),
    (["--b-sideband", "10", "--tau", "inf", "4"], '--tau: tau "inf" is not a finite number'),
    (["--b-sideband", "10", "--tau", "1e-4", "4"], "--tau: 1e-4 leaves"),
    (["--b-sideband", "10", "--tau", "5", "--table", "--n", "1", "--b", "1"], "--table lays out"),
    (["--b-sideband", "10", "--tau", "5", "--sensitivity", "3"], "takes no B"),
    (["--b-sideband", "10", "--tau", "5", "--coverage", "--mu", "1", "2"], "without --b-sideband"),
    (["--b-sideband", "10", "--tau", "5", "-f", "-"], "-f reads n b pairs"),
])
def test_tool_usage_errors(fcpoisson, arguments, says):
    result = subprocess.run([fcpoisson, *arguments], capture_output=True, text=True, input="")
    assert result.returncode == 2, result.stdout
    assert says in result.stderr, result.stderr
    assert result.stdout == ""


def test_every_format_states_the_sideband(fcpoisson):
    def run(*arguments):
        result = subprocess.run([fcpoisson, "--cl", "0.9", *arguments], capture_output=True, text=True)
        assert result.returncode == 0, result.stderr
        return result.stdout

    text = run("--b-sideband", "10", "--tau", "5", "4")
    assert "b_sideband = 10, tau = 5" in text
    assert "b' ~ Gamma(b_sideband + 1, rate tau)" in text
    json = run("--format", "json", "--b-sideband", "10", "--tau", "5", "4")
    assert '"n":4,"b_sideband":10,"tau":5,' in json and '"b":' not in json
    latex = run("--expected", "--format", "latex", "--b-sideband", "10", "--tau", "5")
    assert "Gamma(b\\_sideband + 1, rate tau)" in latex
    coverage = run("--coverage", "--format", "csv", "--tau", "5", "--mu", "1", "2")
    assert coverage.splitlines()[0].startswith("b,tau,eff,eff_sigma,cl,mu,coverage")
    assert "drawn from Poisson(tau b)" in run("--coverage", "--tau", "5", "--mu", "1", "2")
