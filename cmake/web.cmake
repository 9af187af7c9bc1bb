# The browser build (emscripten; scripts/web configures it): the game as a page, and the core tests,
# the navigation-mesh baker and the benchmarks as programs for node. The libraries come from
# BF_WEB_PREFIX, built by scripts/web_libs. No threads, so the page needs no shared memory and
# runs from any static host.
if(NOT BF_WEB_PREFIX)
  message(FATAL_ERROR "BF_WEB_PREFIX names the folder of the libraries built for the browser (scripts/web)")
endif()
set(P ${BF_WEB_PREFIX})
# The older libc++ has coroutines under std::experimental only (platform/core/coroutine.h).
# Two of clang's warnings that g++ has not, on code that g++ needs as it is.
list(APPEND BF_WARNINGS -Wno-deprecated-experimental-coroutine -Wno-unused-lambda-capture -Wno-unused-private-field)
find_package(nlohmann_json 3 REQUIRED PATHS /usr/share/cmake /usr/lib/cmake NO_CMAKE_FIND_ROOT_PATH)
find_path(BF_HEADERS_CLI11 CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_path(BF_HEADERS_GLM glm/glm.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_path(BF_HEADERS_STB stb_image_write.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH REQUIRED)

# Header-only libraries from Debian, seen as system headers so that their warnings stay theirs.
add_library(bf_web_headers INTERFACE)
target_include_directories(bf_web_headers SYSTEM INTERFACE ${P}/include ${P}/include/SDL2 ${P}/include/bullet
  ${P}/include/recastnavigation ${BF_HEADERS_STB})
# Debian's glm, nlohmann and CLI11 headers sit in /usr/include beside glibc's, which must not
# come before emscripten's own libc: copies of just those folders.
foreach(dir glm nlohmann CLI)
  file(COPY /usr/include/${dir} DESTINATION ${CMAKE_BINARY_DIR}/debian-headers)
endforeach()
target_include_directories(bf_web_headers SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/debian-headers)
target_compile_definitions(bf_web_headers INTERFACE GLM_FORCE_SILENT_WARNINGS)

set(BF_WEB_FLAGS -fwasm-exceptions)
add_compile_options(${BF_WEB_FLAGS})
add_link_options(${BF_WEB_FLAGS} -sALLOW_MEMORY_GROWTH=1)

set(BF_WEB_LIBS ${P}/lib/libSDL2_ttf.a ${P}/lib/libfreetype.a ${P}/lib/libSDL2.a
  ${P}/lib/libBulletDynamics.a ${P}/lib/libBulletCollision.a ${P}/lib/libLinearMath.a
  ${P}/lib/libDetourCrowd.a ${P}/lib/libDetour.a ${P}/lib/libRecast.a)

# The engine: the desktop's sources less those that stand on the desktop (the SQLite store with
# its writer thread, the HTTP transport and its threads), plus platform/web and platform/services/web.
file(GLOB_RECURSE BF_PLATFORM_SOURCES CONFIGURE_DEPENDS platform/*.cpp)
list(REMOVE_ITEM BF_PLATFORM_SOURCES
  ${CMAKE_SOURCE_DIR}/platform/services/sqlite_store.cpp
  ${CMAKE_SOURCE_DIR}/platform/services/remote_config_transport.cpp)
add_library(bf_platform STATIC ${BF_PLATFORM_SOURCES})
target_include_directories(bf_platform PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(bf_platform PRIVATE ${BF_WARNINGS})
target_compile_definitions(bf_platform PUBLIC BF_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_libraries(bf_platform PUBLIC bf_web_headers ${BF_WEB_LIBS})

file(GLOB_RECURSE BF_GAME_SOURCES CONFIGURE_DEPENDS
  content/*.cpp state/*.cpp level/*.cpp actors/*.cpp shot/*.cpp menus/*.cpp story/*.cpp ads/*.cpp player/*.cpp)
add_library(bf_game STATIC ${BF_GAME_SOURCES})
target_compile_options(bf_game PRIVATE ${BF_WARNINGS})
target_link_libraries(bf_game PUBLIC bf_platform)

file(GLOB BF_APP_LIB_SOURCES CONFIGURE_DEPENDS app/*.cpp)
list(REMOVE_ITEM BF_APP_LIB_SOURCES ${CMAKE_SOURCE_DIR}/app/main.cpp ${CMAKE_SOURCE_DIR}/app/web_main.cpp)
add_library(bf_app STATIC ${BF_APP_LIB_SOURCES})
target_compile_options(bf_app PRIVATE ${BF_WARNINGS})
target_link_libraries(bf_app PUBLIC bf_game)

# Programs for node: the real file system of the machine, as a native program has it.
# (The window's GL calls are linked, never made.)
set(BF_NODE_LINK -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sMAX_WEBGL_VERSION=2
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_bf_fetch_done)

add_executable(bake_navmesh tools/bake_navmesh.cpp)
target_compile_options(bake_navmesh PRIVATE ${BF_WARNINGS})
target_link_libraries(bake_navmesh PRIVATE bf_game)
target_link_options(bake_navmesh PRIVATE ${BF_NODE_LINK})

find_program(BF_NODE node REQUIRED)
set(BF_NODE_RUN ${BF_NODE} --no-experimental-fetch)
set(BF_NAVMESH_DIR ${CMAKE_BINARY_DIR}/navmesh)
file(GLOB BF_LEVEL_LOOKS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/scenes/templates/Look*.json)
set(BF_NAVMESHES)
foreach(look_file ${BF_LEVEL_LOOKS})
  get_filename_component(look ${look_file} NAME_WE)
  add_custom_command(OUTPUT ${BF_NAVMESH_DIR}/${look}.navmesh
    COMMAND ${CMAKE_COMMAND} -E make_directory ${BF_NAVMESH_DIR}
    COMMAND ${BF_NODE_RUN} $<TARGET_FILE:bake_navmesh> --scenes ${CMAKE_SOURCE_DIR}/scenes --template ${look}
            --out ${BF_NAVMESH_DIR}/${look}.navmesh
    DEPENDS bake_navmesh ${look_file}
    COMMENT "Baking the navigation mesh of ${look}" VERBATIM)
  list(APPEND BF_NAVMESHES ${BF_NAVMESH_DIR}/${look}.navmesh)
endforeach()
add_custom_target(navmeshes ALL DEPENDS ${BF_NAVMESHES})
target_compile_definitions(bf_platform PUBLIC BF_NAVMESH_BUILD_DIR="${BF_NAVMESH_DIR}")

# The game's page: brackenfell.js, .wasm and .data (the scenes, the meshes and the font, in the
# page's own file system).
set(BF_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
add_executable(brackenfell app/web_main.cpp)
set_target_properties(brackenfell PROPERTIES SUFFIX ".js")
target_compile_options(brackenfell PRIVATE ${BF_WARNINGS})
target_link_libraries(brackenfell PRIVATE bf_app)
target_link_options(brackenfell PRIVATE
  -sENVIRONMENT=web,worker -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2
  --js-library ${CMAKE_SOURCE_DIR}/platform/web/sdl_page.js
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_bf_drive,_bf_drive_poll,_bf_drive_pending,_bf_free,_bf_fetch_done
  -sEXPORTED_RUNTIME_METHODS=ccall,cwrap,UTF8ToString,stringToUTF8,lengthBytesUTF8
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/scenes@/scenes"
  "SHELL:--preload-file ${BF_NAVMESH_DIR}@/navmesh"
  "SHELL:--preload-file ${BF_FONT}@${BF_FONT}")
add_dependencies(brackenfell navmeshes)
set_property(TARGET brackenfell APPEND PROPERTY LINK_DEPENDS ${BF_NAVMESHES} ${CMAKE_SOURCE_DIR}/platform/web/sdl_page.js)

# The core tests under node, labelled `web`. Left out, each with its reason:
set(BF_WEB_TEST_LEFT_OUT
  # the desktop store: its SQLite file, writer thread, journal and directory locks
  tests/platform/store_test.cpp tests/platform/store_journal_test.cpp tests/platform/store_sync_test.cpp
  # loopback HTTP servers on threads of their own (cpp-httplib)
  tests/platform/remote_config_test.cpp tests/ads/remote_switch_test.cpp
  # starts the project's shell scripts and Python generators as processes of their own
  tests/app/scripts_test.cpp tests/tools/scene_generators_test.cpp
  # posts to the frame from threads of its own
  tests/platform/engine_services_test.cpp)
# Single tests left out, for the same kind of reason:
#   SoundCard.TheDeviceThreadPullsWhatTheSourcesPlay: SDL's disk audio driver plays on a thread
#   SceneLoaderTest.OnlyRegularFilesOfABoundedSizeAreRead: a named pipe, which node's file system
#     under the program does not make
#   SystemUrlOpenerTest.*: the desktop's opener spawns a program; the page's opens a tab
set(BF_WEB_TEST_FILTER "-SoundCard.TheDeviceThreadPullsWhatTheSourcesPlay:SceneLoaderTest.OnlyRegularFilesOfABoundedSizeAreRead:SystemUrlOpenerTest.*")
# Two programs, as on the desktop: the engine's own tests (tests/platform/) on the engine alone,
# and the game's.
file(GLOB_RECURSE BF_TEST_SOURCES CONFIGURE_DEPENDS tests/*.cpp)
file(GLOB BF_PLATFORM_TEST_SOURCES CONFIGURE_DEPENDS tests/platform/*.cpp)
list(FILTER BF_TEST_SOURCES EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/tests/platform/")
file(GLOB BF_GL_TEST_SOURCES CONFIGURE_DEPENDS tests/gfx/*.cpp)
list(APPEND BF_GL_TEST_SOURCES
  ${CMAKE_SOURCE_DIR}/tests/app/window_front_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/app/window_ticks_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/app/drive_protocol_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/drive/drive_scripts_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/content/animation_test.cpp)
list(REMOVE_ITEM BF_TEST_SOURCES ${BF_GL_TEST_SOURCES})
foreach(left ${BF_WEB_TEST_LEFT_OUT})
  list(REMOVE_ITEM BF_TEST_SOURCES ${CMAKE_SOURCE_DIR}/${left})
  list(REMOVE_ITEM BF_PLATFORM_TEST_SOURCES ${CMAKE_SOURCE_DIR}/${left})
endforeach()
enable_testing()
# clang 14 crashes splitting one of this file's coroutines when it optimises fully.
set_source_files_properties(tests/platform/engine_test.cpp PROPERTIES COMPILE_OPTIONS -O1)
foreach(suite bf_web_platform_tests bf_web_tests)
  if(suite STREQUAL bf_web_platform_tests)
    add_executable(${suite} ${BF_PLATFORM_TEST_SOURCES})
    target_link_libraries(${suite} PRIVATE bf_platform)
    set(name Web.PlatformTests)
  else()
    add_executable(${suite} ${BF_TEST_SOURCES})
    target_link_libraries(${suite} PRIVATE bf_app)
    target_compile_definitions(${suite} PRIVATE BF_GAME_BINARY="")
    add_dependencies(${suite} navmeshes)
    set(name Web.CoreTests)
  endif()
  target_compile_options(${suite} PRIVATE ${BF_WARNINGS})
  target_link_libraries(${suite} PRIVATE ${P}/lib/libgmock.a ${P}/lib/libgtest_main.a ${P}/lib/libgtest.a)
  target_link_options(${suite} PRIVATE ${BF_NODE_LINK} --pre-js ${CMAKE_SOURCE_DIR}/tests/web/node_storage.js)
  add_test(NAME ${name} COMMAND ${BF_NODE_RUN} $<TARGET_FILE:${suite}> --gtest_filter=${BF_WEB_TEST_FILTER})
  set_tests_properties(${name} PROPERTIES LABELS web TIMEOUT 900 ENVIRONMENT "NODE_PATH=/usr/share/nodejs")
endforeach()

if(BF_BENCH)
  file(GLOB_RECURSE BF_BENCH_SOURCES CONFIGURE_DEPENDS bench/*.cpp)
  # The renderer's benchmark needs a GL context; the store's measures the desktop store.
  list(REMOVE_ITEM BF_BENCH_SOURCES ${CMAKE_SOURCE_DIR}/bench/render_bench.cpp ${CMAKE_SOURCE_DIR}/bench/store_bench.cpp)
  add_executable(bf_bench ${BF_BENCH_SOURCES})
  target_compile_options(bf_bench PRIVATE ${BF_WARNINGS})
  target_link_libraries(bf_bench PRIVATE bf_app ${P}/lib/libbenchmark_main.a ${P}/lib/libbenchmark.a)
  target_link_options(bf_bench PRIVATE ${BF_NODE_LINK})
endif()
