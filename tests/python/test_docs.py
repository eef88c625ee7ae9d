"""docs/python.md's claims that can be run: its >>> examples print what it
shows, errors and their messages included."""

import doctest
import os


def test_every_example_in_the_python_guide_prints_what_it_shows():
    path = os.path.join(os.environ["NORVEX_SOURCE"], "docs", "python.md")
    failures, tried = doctest.testfile(path, module_relative=False, optionflags=doctest.NORMALIZE_WHITESPACE)
    assert tried > 0 and failures == 0
