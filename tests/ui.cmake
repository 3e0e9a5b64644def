# Window tests: the main window, the About box, the Keys box and the file
# views as the program builds them, driven by the messages of keys and
# clicks. Windows cross build only; they run under Wine with its null
# display driver, so they need no X server.
if(WIN32 AND TARGET sk_ui)
  # The file views are checked against what the lister's --view prints.
  add_executable(ui_tests ${CMAKE_CURRENT_LIST_DIR}/UiTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FileViewUiTest.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/FormatsUiTest.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/ArchiveUiTest.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/LookUiTest.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/FindUiTest.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/MapViewUiTest.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/C64FontTest.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/Process_common.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/Process_win.cpp ${SK_UI_RESOURCES} ${SK_RUNTIME_STRINGS})
  # The Keys box is checked against the README's table of keys. PSAPI_VERSION
  # 2: the process memory counters from kernel32, as in Windows 7 on.
  target_compile_definitions(ui_tests PRIVATE SK_LISTER="$<TARGET_FILE:sektorskop-list>"
                             SK_README="${PROJECT_SOURCE_DIR}/README.md" SK_SOURCE_DIR="${PROJECT_SOURCE_DIR}" PSAPI_VERSION=2
                             SK_WINDOW_ARCHIVES="${sk_window_archives}")
  if(TARGET window_archives)
    add_dependencies(ui_tests window_archives)
  endif()
  add_dependencies(ui_tests sektorskop-list)
  set_source_files_properties(${SK_UI_RESOURCES} PROPERTIES OBJECT_DEPENDS "${SK_UI_RESOURCE_DEPENDS}")
  target_include_directories(ui_tests PRIVATE ${CMAKE_SOURCE_DIR}/ui)
  target_link_libraries(ui_tests PRIVATE sk_ui sk_testsupport GTest::gtest_main)
  if(CMAKE_CROSSCOMPILING)
    set_target_properties(ui_tests PROPERTIES CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/ui-wine.sh)
  endif()
  add_test(NAME ui_tests COMMAND ui_tests)
  # The file view's saved pictures and its pixels of them are left in
  # window-pictures for window_png to read back.
  set_tests_properties(ui_tests PROPERTIES
    ENVIRONMENT "SK_UI_PREFIX=${CMAKE_BINARY_DIR}/ui-wine;SK_WINDOW_PICTURES=${CMAKE_BINARY_DIR}/window-pictures"
    FIXTURES_SETUP window_pictures
    TIMEOUT 300)
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_Interpreter_FOUND)
    add_test(NAME window_png
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/window_png_test.py
                     ${CMAKE_BINARY_DIR}/window-pictures)
    set_tests_properties(window_png PROPERTIES FIXTURES_REQUIRED window_pictures TIMEOUT 300)
  endif()
  # The tests that hold at any resolution, on a screen of 144 dpi (150 %):
  # the artwork drawn for it; the Keys box on the screen; the file view's
  # size, place and rows; the map's cells; a picture's pixels, scaled by a whole number; and, with no stand-in for Comic Sans MS, the About
  # box's title in the face the system puts in its place. The first one
  # asserts that the screen is at 144 dpi.
  add_test(NAME ui_tests_144dpi COMMAND ui_tests)
  set_tests_properties(ui_tests_144dpi PROPERTIES
    ENVIRONMENT "SK_UI_PREFIX=${CMAKE_BINARY_DIR}/ui-wine-144dpi;SK_WINE_DPI=144;SK_UI_EXPECT_DPI=144;SK_WINE_NO_STAND_IN=1;GTEST_FILTER=Screen.*:Forms.PicturesAreNeitherStretchedNorCentred:Forms.ButtonsDrawTheirGlyphOnTheirSide:Forms.TheViewsShowTheC64ListingInEitherSetAndTheOwnLines:Forms.AboutTitleFitsItsLabel:Forms.TheKeysBoxShowsTheReadmesTableOfKeys:Forms.TheViewStandsBesideTheMainWindowOrCascadedAndOnTheScreen:Forms.TheSelectedRowIsDrawnInReverseAndNoRowUnderAFocusFrame:Forms.TheMapsCellsScaleWithTheScreen:C64FontTest.*:Forms.APictureFileShowsAsItsPictureAndSavesAsPng"
    TIMEOUT 300)
  # Image bytes on a code page of double-byte characters: Wine takes its ANSI
  # code page from the Unix locale, here Japanese (932), made in the build
  # folder on first use.
  add_test(NAME ui_tests_932 COMMAND ui_tests)
  set_tests_properties(ui_tests_932 PROPERTIES
    ENVIRONMENT "SK_UI_PREFIX=${CMAKE_BINARY_DIR}/ui-wine-932;SK_UI_LOCALE=ja_JP.UTF-8;SK_UI_EXPECT_ACP=932;GTEST_FILTER=Forms.ImageBytesKeepOneCharacterEachOnAnyCodePage"
    TIMEOUT 300)
endif()
