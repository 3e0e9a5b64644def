# The release archive: scripts/release.sh twice in two build folders of the
# test's own (the archives must be the same bytes), one unpacked into a folder
# with a space and a non-ASCII letter in its name, and the viewer and the
# lister run from there. Windows cross build only, where the probe is built.
if(WIN32 AND CMAKE_CROSSCOMPILING AND TARGET sk_probe)
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_Interpreter_FOUND)
    set(sk_release_dir ${CMAKE_BINARY_DIR}/release-test)
    add_test(NAME release
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/e2e/test_release.py)
    # Its own X display and Wine prefix (so its own Wine session): it may run
    # beside the other tests.
    set_tests_properties(release PROPERTIES
      ENVIRONMENT "SK_PROBE=$<TARGET_FILE:sk_probe>;SK_BUILD_DIR=${sk_release_dir};SK_WINE_PREFIX=${sk_release_dir}/wineprefix;SK_SOURCE_DIR=${CMAKE_SOURCE_DIR};LC_ALL=C.UTF-8"
      TIMEOUT 900)
  endif()
endif()
