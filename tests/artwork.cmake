# The artwork in ui/res against what scripts/art/draw_art.py draws. Once, in
# the native build: it needs only Python.
find_package(Python3 COMPONENTS Interpreter)
if(NOT WIN32 AND Python3_Interpreter_FOUND)
  add_test(NAME artwork COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/artwork_test.py)
  set_tests_properties(artwork PROPERTIES TIMEOUT 300)
endif()
