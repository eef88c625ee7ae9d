"""What the functions return: named tuples, which unpack as plain pairs
(lower, upper = ...) and name their parts (result.lower). Each part is a
float for numbers in, a float64 array for arrays in."""

from collections import namedtuple

# module="norvex": they pickle by that name, into a worker and back.
Interval = namedtuple("Interval", ["lower", "upper"], module="norvex")
Interval.__doc__ = "A confidence interval for the mean: its lower and upper ends."

AcceptanceInterval = namedtuple("AcceptanceInterval", ["x1", "x2"], module="norvex")
AcceptanceInterval.__doc__ = "The acceptance interval x1 <= x <= x2 of a Gaussian's true mean."

AcceptanceSet = namedtuple("AcceptanceSet", ["n1", "n2"], module="norvex")
AcceptanceSet.__doc__ = "The acceptance set of counts n1 to n2 (floats holding whole numbers)."
