// The two members of the C++ runtime's std::string that its exception
// classes take from it (std::__sso_string, std::system_error), made here so
// that the linker need not bring in the runtime's whole instantiation of the
// class. On this target --gc-sections cannot trim that object: the linker
// keeps every .eh_frame, and the one of the object names each of its
// functions. With RuntimeStringsCow.cpp it keeps Sektorskop.exe about 60 KB
// smaller (bench/README.md: Size). Only for GCC's runtime on MinGW
// (win/CMakeLists.txt); the code is that of the runtime's own headers, and
// the instances are COMDAT, so a second copy from the runtime folds into one.
#include <string>

template void std::string::_M_assign(const std::string&);
template char* std::string::_M_create(size_type&, size_type);
