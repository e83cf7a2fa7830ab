# The browser build (emcmake cmake -DGINRUMMY_WEB_PREFIX=...), made by
# scripts/web.sh: the same sources as the desktop game, linked against the
# libraries scripts/web-libs.sh builds into GINRUMMY_WEB_PREFIX, and written
# as a folder of static files (index.html, the .js, the .wasm, the packed fonts).
set(GINRUMMY_WEB_PREFIX "" CACHE PATH "Prefix of the WebAssembly libraries (scripts/web-libs.sh)")
set(GINRUMMY_WEB_FONTS /usr/share/fonts/truetype/dejavu CACHE PATH "Folder with DejaVuSans.ttf and DejaVuSans-Bold.ttf")
if(NOT GINRUMMY_WEB_PREFIX)
  message(FATAL_ERROR "GINRUMMY_WEB_PREFIX is not set: build with scripts/web.sh")
endif()
list(APPEND CMAKE_PREFIX_PATH ${GINRUMMY_WEB_PREFIX})
list(APPEND CMAKE_FIND_ROOT_PATH ${GINRUMMY_WEB_PREFIX})
set(ENV{PKG_CONFIG_LIBDIR} ${GINRUMMY_WEB_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# libc++ 13 still marks the coroutine names experimental (common/Coroutine.h).
add_compile_options(-Wall -Wextra -Wpedantic -Wno-deprecated-experimental-coroutine -msimd128)

find_package(SDL2 2.26 REQUIRED CONFIG)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(CAIRO REQUIRED cairo-ft cairo-png cairo fontconfig)
# The static archives in link order (a library before those it uses).
set(WEB_LIBRARIES)
foreach(lib SDL2_ttf cairo pixman-1 fontconfig expat freetype png16 z nettle)
  set(archive ${GINRUMMY_WEB_PREFIX}/lib/lib${lib}.a)
  if(NOT EXISTS ${archive})
    message(FATAL_ERROR "${archive} is missing: rebuild the prefix with scripts/web-libs.sh")
  endif()
  list(APPEND WEB_LIBRARIES ${archive})
endforeach()

set(GINRUMMY_HASH_LIBRARY ${GINRUMMY_WEB_PREFIX}/lib/libnettle.a)
include(${CMAKE_SOURCE_DIR}/cmake/CoreLibraries.cmake)
# nettle's headers from the prefix (the page has no D-Bus: the notifier stays out).
target_include_directories(ginrummy_core SYSTEM PRIVATE ${GINRUMMY_WEB_PREFIX}/include)

file(GLOB_RECURSE SDL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/sdl/*.cpp ${CMAKE_SOURCE_DIR}/src/web/*.cpp)
add_library(ginrummy_sdl STATIC ${SDL_SOURCES})
target_include_directories(ginrummy_sdl SYSTEM PUBLIC ${GINRUMMY_WEB_PREFIX}/include/SDL2 ${CAIRO_INCLUDE_DIRS})
target_link_libraries(ginrummy_sdl PUBLIC ginrummy_core ${WEB_LIBRARIES} SDL2::SDL2-static)
target_compile_definitions(ginrummy_sdl PRIVATE GINRUMMY_WINDOW_CLASS="gin-rummy")

# The page's files.
set(WEB_OUT ${CMAKE_BINARY_DIR}/site)
file(MAKE_DIRECTORY ${WEB_OUT})
add_executable(gin-rummy ${CMAKE_SOURCE_DIR}/src/app/main.cpp)
set_target_properties(gin-rummy PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${WEB_OUT})
target_link_libraries(gin-rummy PRIVATE ginrummy_sdl)
target_link_options(gin-rummy PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=1MB -sENVIRONMENT=web -sEXIT_RUNTIME=0
  # SDL's renderer needs no WebGL extension: enabling each one the browser
  # offers (some forty) cost about 45 ms of the start.
  -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
  # The browser compiles each function at its first call. Merged into their
  # one caller, the set-up's functions made callers of 30-80 KB (main, the
  # scene's builder, the frame), compiled whole with the branches a start never
  # takes; the first frame came some 25 ms later. Small ones still merge.
  -sBINARYEN_EXTRA_PASSES=--one-caller-inline-max-function-size=200
  -lidbfs.js -sFORCE_FILESYSTEM=1 "-sEXPORTED_FUNCTIONS=['_main','_ginrummy_back','_ginrummy_find','_ginrummy_page_visible']"
  "-sEXPORTED_RUNTIME_METHODS=['ccall']"
  # SDL's audio resumes the page's sound on the first click or key through these
  # (in a file: CMake cannot pass their '$' through to the linker).
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-funcs.json
  --pre-js ${CMAKE_SOURCE_DIR}/web/pre.js --preload-file ${CMAKE_BINARY_DIR}/fonts@/fonts)
set_property(TARGET gin-rummy APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/pre.js)
# The fonts and the fontconfig file the page packs (fontconfig finds "DejaVu Sans" in /fonts).
# Each face keeps the characters of Latin text, punctuation, arrows and symbols
# (the suits among them), with its outlines, hinting and layout tables as they
# are: about a seventh of the whole face, and the page downloads 1.2 MB less.
# The old-style kerning table is left out: the page lays text out with FreeType
# alone (scripts/web-libs.sh), which kerns from that table, while the desktop's
# text shaper does not kern Latin text with these faces.
find_program(GINRUMMY_PYFTSUBSET pyftsubset REQUIRED)
set(WEB_FONT_CHARACTERS "U+0020-007E,U+00A0-017F,U+2000-206F,U+20A0-20CF,U+2190-21FF,U+2212,U+25A0-25FF,U+2660-2667,U+2713-2718,U+FE00-FE0F,U+FFFD")
set(WEB_FONTS)
foreach(face DejaVuSans DejaVuSans-Bold)
  list(APPEND WEB_FONTS ${CMAKE_BINARY_DIR}/fonts/${face}.ttf)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/fonts/${face}.ttf
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fonts
    COMMAND ${GINRUMMY_PYFTSUBSET} ${GINRUMMY_WEB_FONTS}/${face}.ttf --unicodes=${WEB_FONT_CHARACTERS}
      --layout-features=* --drop-tables= --name-IDs=* --name-languages=* --notdef-outline
      --glyph-names --output-file=${CMAKE_BINARY_DIR}/fonts/${face}.ttf
    DEPENDS ${GINRUMMY_WEB_FONTS}/${face}.ttf VERBATIM)
endforeach()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/fonts/fonts.conf
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fonts
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/fonts.conf ${CMAKE_BINARY_DIR}/fonts/fonts.conf
  DEPENDS ${CMAKE_SOURCE_DIR}/web/fonts.conf ${WEB_FONTS})
add_custom_target(web-fonts DEPENDS ${CMAKE_BINARY_DIR}/fonts/fonts.conf)
add_dependencies(gin-rummy web-fonts)
set_property(TARGET gin-rummy APPEND PROPERTY LINK_DEPENDS ${CMAKE_BINARY_DIR}/fonts/fonts.conf)
foreach(file index.html LICENSES.txt)
  configure_file(${CMAKE_SOURCE_DIR}/web/${file} ${WEB_OUT}/${file} COPYONLY)
endforeach()

# The core's tests, run by node: the rules, rounds, opponents, menus and
# storage, without the window, the art or the desktop services.
if(GINRUMMY_BUILD_TESTS)
  enable_testing()
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  file(GLOB TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*.cpp)
  # These drive the SDL front end, the art or the D-Bus and session services.
  foreach(test test_art test_frontend test_reminders test_services)
    list(REMOVE_ITEM TEST_SOURCES ${CMAKE_SOURCE_DIR}/tests/${test}.cpp)
  endforeach()
  add_executable(ginrummy_core_tests ${TEST_SOURCES})
  target_link_libraries(ginrummy_core_tests PRIVATE ginrummy_core gtest_main gmock)
  target_include_directories(ginrummy_core_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(ginrummy_core_tests PRIVATE GINRUMMY_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
  # The host's files directly, so the tests' temporary folders and data work as natively.
  target_link_options(ginrummy_core_tests PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1
    -sEXIT_RUNTIME=1 -sTOTAL_STACK=4MB)
  find_program(NODE node REQUIRED)
  # Left to the desktop build: the tests that start a thread or fork (a page
  # has neither) and those that make a FIFO (the emulated file system has none).
  set(NATIVE_ONLY
    AdvertTest.ACloseFromTheClientsThreadRunsTheContinuationOnTheMainThread
    EngineTest.TheDispatcherWakesTheLoopOnceEachTimeItsQueueFills
    PrefsTest.AFileThatCannotBeReadForWantOfPermissionIsKept
    PrefsTest.TemporaryFilesOfDeadWritersAreRemovedOnOpen
    ReadWholeFile.ReadsOnlyARegularFileWithinTheLimit
    DataDirectoryReaders.RefuseWhatIsNoRegularFileOfBoundedSizeWithOneLogLine
    DataDirectoryReaders.AnalyticsAppendOnlyToARegularFile
    DataDirectoryReaders.TheLogAppendsOnlyToARegularFile)
  list(JOIN NATIVE_ONLY ":" native_only)
  add_test(NAME core_tests_node
    COMMAND ${NODE} --no-experimental-fetch $<TARGET_FILE:ginrummy_core_tests> "--gtest_filter=-${native_only}")
  set_tests_properties(core_tests_node PROPERTIES TIMEOUT 900 ENVIRONMENT "NODE_PATH=/usr/share/nodejs")
endif()
