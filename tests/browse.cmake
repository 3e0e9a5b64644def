# Browsing logic: the image list, the folder listing, start-up, Open, Next
# and Back. Natively under the sanitizers, cross-built under Wine.
add_executable(browse_tests
  ${CMAKE_CURRENT_LIST_DIR}/ImageNamesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BrowseTest.cpp
)
if(WIN32)
  # The locale's order and the attributes of listed files, on Windows only.
  target_sources(browse_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/FolderTest_win.cpp)
endif()
target_link_libraries(browse_tests PRIVATE sk_testsupport GTest::gtest_main)
target_compile_definitions(browse_tests PRIVATE SK_WINDOW_ARCHIVES="${sk_window_archives}")
if(TARGET window_archives)
  add_dependencies(browse_tests window_archives)
endif()
add_test(NAME browse_tests COMMAND browse_tests)
# A lost wake-up of a listing's threads shows as a hang: the timeout ends it.
set_tests_properties(browse_tests PROPERTIES ENVIRONMENT "SK_BUILD_DIR=${CMAKE_BINARY_DIR}" TIMEOUT 300)
