// The members of the C++ runtime's older, reference-counted std::string
// that its exception classes hold their message in (std::logic_error,
// std::runtime_error and the rest, the runtime's cow-stdexcept), made here
// for the reason RuntimeStrings.cpp gives: without them the linker brings in
// the runtime's whole instantiation of that class and, through it, of
// std::random_device. This file alone is compiled for that older string.
#define _GLIBCXX_USE_CXX11_ABI 0
#include <string>

template void std::string::swap(std::string&);
template std::string& std::string::assign(const std::string&);
template char* std::string::_S_construct(size_type, char, const std::allocator<char>&);
template std::string::_Rep* std::string::_Rep::_S_create(size_type, size_type, const std::allocator<char>&);
template char* std::string::_Rep::_M_clone(const std::allocator<char>&, size_type);
template void std::string::_Rep::_M_destroy(const std::allocator<char>&);
template void std::string::_Rep::_M_dispose(const std::allocator<char>&);
