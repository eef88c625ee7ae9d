"""The arguments that are not data: switches and named options. Each is
one value for the whole call, checked here before the C++ loop sees it.

A new switch is `switch("name", name)` in the call to _core; a new
option with named choices, `choice("name", name, ("a", "b"))`, and the C++
function takes it as a std::string."""

import numpy as np


def _kind(value):
    name = type(value).__name__
    return ("an " if name[0] in "aeiouAEIOU" else "a ") + name


def switch(name, value):
    """True or False, or numpy's bool: 1 or "no" would pass for a switch
    by accident ("no" is true)."""
    if isinstance(value, (bool, np.bool_)):
        return bool(value)
    raise TypeError(f"{name} must be True or False, not {_kind(value)}")


def choice(name, value, choices):
    """One of the strings in choices, as written."""
    if not isinstance(value, str):
        raise TypeError(f"{name} must be a string, one of {', '.join(map(repr, choices))}; not {_kind(value)}")
    if value not in choices:
        raise ValueError(f"{name} = {value!r} is not one of {', '.join(map(repr, choices))}")
    return value
