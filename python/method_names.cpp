/*
 * Maps a method's name to fc::Method; any other name throws std::invalid_argument naming it.
 */
#include "python/method_names.hpp"

#include <stdexcept>

namespace fcpy {

fc::Method method_named(const std::string& name) {
    if (name == "fc") return fc::Method::fc;
    if (name == "rw") return fc::Method::rw;
    if (name == "cls") return fc::Method::cls;
    if (name == "bayes") return fc::Method::bayes;
    throw std::invalid_argument("no method " + name);
}

}  // namespace fcpy
