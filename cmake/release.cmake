# The release archive Sektorskop-<version>-win32.zip: both programs, the
# read-me for users, our licence and those of the runtime linked into the
# programs, and their SHA-256 sums. `cmake --build <dir> --target release`;
# scripts/release.sh configures a fresh Release build folder and does this.

# ui/Version.h says the version twice: as numbers for the version resource
# and as text for the caption, the About box and the archive's name.
file(STRINGS ${CMAKE_SOURCE_DIR}/ui/Version.h sk_version_lines REGEX "^#define SK_VERSION_(MAJOR|MINOR) ")
string(REGEX REPLACE ".*SK_VERSION_MAJOR ([0-9]+).*" "\\1" sk_major "${sk_version_lines}")
string(REGEX REPLACE ".*SK_VERSION_MINOR ([0-9]+).*" "\\1" sk_minor "${sk_version_lines}")
if(NOT PROJECT_VERSION STREQUAL "${sk_major}.${sk_minor}")
  message(FATAL_ERROR "ui/Version.h: SK_VERSION_TEXT \"${PROJECT_VERSION}\" is not "
    "SK_VERSION_MAJOR.SK_VERSION_MINOR (${sk_major}.${sk_minor})")
endif()

# The licences of what the static link puts into the programs: the MinGW-w64
# runtime, headers and import libraries (winpthreads among them), and libgcc
# and libstdc++ under the GCC Runtime Library Exception, which refers to the
# GPL version 3. Debian's copies by default.
set(SK_LICENSE_MINGW /usr/share/doc/mingw-w64-i686-dev/copyright CACHE FILEPATH
  "Licence of the MinGW-w64 runtime that is linked in")
set(SK_LICENSE_GCC /usr/share/doc/gcc-mingw-w64-base/copyright CACHE FILEPATH
  "Licence of libgcc and libstdc++ with the GCC Runtime Library Exception")
set(SK_LICENSE_GPL3 /usr/share/common-licenses/GPL-3 CACHE FILEPATH
  "Text of the GNU GPL version 3")

find_package(Python3 COMPONENTS Interpreter)
set(sk_zip ${CMAKE_BINARY_DIR}/Sektorskop-${PROJECT_VERSION}-win32.zip)
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
  add_custom_target(release
    COMMAND ${CMAKE_COMMAND} -E echo "release: a release is built with CMAKE_BUILD_TYPE=Release (this folder: ${CMAKE_BUILD_TYPE}); use scripts/release.sh"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
elseif(NOT Python3_Interpreter_FOUND)
  add_custom_target(release
    COMMAND ${CMAKE_COMMAND} -E echo "release: Python 3 is needed to pack the archive"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
else()
  add_custom_target(release
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/pack-release.py
      --out ${sk_zip}
      --version ${PROJECT_VERSION}
      --source ${CMAKE_SOURCE_DIR}
      --file Sektorskop.exe=$<TARGET_FILE:Sektorskop>
      --file sektorskop-list.exe=$<TARGET_FILE:sektorskop-list>
      --text README.txt=${CMAKE_SOURCE_DIR}/release/README.txt
      --text LICENSE.txt=${CMAKE_SOURCE_DIR}/LICENSE
      --text licenses/mingw-w64.txt=${SK_LICENSE_MINGW}
      --text licenses/gcc-runtime.txt=${SK_LICENSE_GCC}
      --text licenses/GPL-3.txt=${SK_LICENSE_GPL3}
    DEPENDS ${CMAKE_SOURCE_DIR}/scripts/pack-release.py
    COMMENT "Packing ${sk_zip}"
    VERBATIM)
  add_dependencies(release Sektorskop sektorskop-list)
endif()
