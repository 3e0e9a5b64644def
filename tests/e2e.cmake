# End-to-end tests of the real program: Sektorskop.exe under Wine on a private
# Xvfb display, driven with key presses and clicks, read by a probe program.
# Only in the Windows cross build, where the program and the probe are built.
if(WIN32 AND CMAKE_CROSSCOMPILING)
  add_executable(sk_probe ${CMAKE_CURRENT_SOURCE_DIR}/e2e/probe.cpp)
  target_include_directories(sk_probe PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(sk_probe PROPERTIES OUTPUT_NAME probe)

  # A DLL planted under system names beside the program and the images.
  add_library(sk_standin SHARED ${CMAKE_CURRENT_SOURCE_DIR}/e2e/standin.cpp)
  set_target_properties(sk_standin PROPERTIES OUTPUT_NAME standin PREFIX "")
  target_link_options(sk_standin PRIVATE -nostartfiles -Wl,-e,_DllMain@12)

  find_package(Python3 COMPONENTS Interpreter)
  if(TARGET Sektorskop AND Python3_Interpreter_FOUND)
    add_test(NAME e2e
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_viewer.py)
    set_tests_properties(e2e PROPERTIES
      ENVIRONMENT "SK_VIEWER=$<TARGET_FILE:Sektorskop>;SK_PROBE=$<TARGET_FILE:sk_probe>;SK_LISTER=$<TARGET_FILE:sektorskop-list>;SK_STANDIN=$<TARGET_FILE:sk_standin>;SK_BUILD_DIR=${CMAKE_BINARY_DIR};SK_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
      # One X display and one Wine session for the whole suite; the probe
      # looks at every window of the session, so nothing else may run beside it.
      RUN_SERIAL TRUE
      LABELS gui
      TIMEOUT 600)
  endif()
endif()
