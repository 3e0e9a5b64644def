# Damaged images and read-only use: natively under the sanitizers, cross-built
# under Wine, like the core tests.
add_executable(robustness_tests
  ${CMAKE_CURRENT_LIST_DIR}/DamagedImageTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReadOnlyTest.cpp
)
target_link_libraries(robustness_tests PRIVATE sk_testsupport GTest::gtest_main)
add_test(NAME robustness_tests COMMAND robustness_tests)
# A walk that never ends shows as a timeout rather than a stuck run.
set_tests_properties(robustness_tests PROPERTIES ENVIRONMENT "SK_BUILD_DIR=${CMAKE_BINARY_DIR}" TIMEOUT 300)
