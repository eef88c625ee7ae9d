#pragma once

// The methods by the names the Python functions take ("fc", "rw", "cls",
// "bayes"), already checked there.

#include "model/limits/limit_method.hpp"

#include <string>

namespace fcpy {

fc::Method method_named(const std::string& name);

}  // namespace fcpy
