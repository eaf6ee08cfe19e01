/*
 * Demangles a runtime type's name and keeps what follows the last "::".
 */
#include "runtime/type_names.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace quovex {

std::string type_name(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, hence free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    // If demangling fails, the raw mangled name is used.
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace quovex
