"""The names the functions' annotations use."""

from typing import Sequence, Union

import numpy as np
import numpy.typing as npt

# A number: a Python or numpy integer or real. An array: a list or numpy
# array of them, of any shape; the arguments of a call broadcast together.
Number = Union[int, float, np.integer, np.floating]
ArrayLike = Union[Number, npt.NDArray[np.integer], npt.NDArray[np.floating], Sequence]
# What each part of a result is: a float for numbers in, an array else.
Result = Union[float, npt.NDArray[np.float64]]
