"""Exact Feldman-Cousins confidence intervals on numpy arrays."""

from typing import Sequence, Tuple, Union, overload

import numpy as np
import numpy.typing as npt

__version__: str

# A number: a Python or numpy integer or real. An array: a list or numpy
# array of them, of any shape; the arguments of a call broadcast together.
Number = Union[int, float, np.integer, np.floating]
ArrayLike = Union[npt.NDArray[np.integer], npt.NDArray[np.floating], Sequence]
Array = npt.NDArray[np.float64]

@overload
def gauss_interval(x: Number, sigma: Number, cl: Number = 0.9) -> Tuple[float, float]: ...
@overload
def gauss_interval(
    x: Union[Number, ArrayLike], sigma: Union[Number, ArrayLike], cl: Union[Number, ArrayLike] = 0.9
) -> Tuple[Array, Array]: ...
@overload
def gauss_acceptance(mu: Number, cl: Number = 0.9) -> Tuple[float, float]: ...
@overload
def gauss_acceptance(mu: Union[Number, ArrayLike], cl: Union[Number, ArrayLike] = 0.9) -> Tuple[Array, Array]: ...
@overload
def poisson_interval(n: Number, b: Number, cl: Number = 0.9, fix: bool = True) -> Tuple[float, float]: ...
@overload
def poisson_interval(
    n: Union[Number, ArrayLike], b: Union[Number, ArrayLike], cl: Union[Number, ArrayLike] = 0.9, fix: bool = True
) -> Tuple[Array, Array]: ...
@overload
def poisson_sensitivity(b: Number, cl: Number = 0.9, fix: bool = True) -> float: ...
@overload
def poisson_sensitivity(b: Union[Number, ArrayLike], cl: Union[Number, ArrayLike] = 0.9, fix: bool = True) -> Array: ...
@overload
def poisson_acceptance(mu: Number, b: Number, cl: Number = 0.9) -> Tuple[float, float]: ...
@overload
def poisson_acceptance(
    mu: Union[Number, ArrayLike], b: Union[Number, ArrayLike], cl: Union[Number, ArrayLike] = 0.9
) -> Tuple[Array, Array]: ...
