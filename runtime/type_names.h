#pragma once
#include <string>
#include <typeinfo>

namespace quovex {

// The plain class name of a type ("C_File_stream"), without namespaces or template noise.
std::string type_name(const std::type_info& type);

}  // namespace quovex
