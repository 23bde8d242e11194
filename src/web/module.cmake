# The web build (the web preset): the libraries compiled to WebAssembly by
# emscripten, the module that exports web/run.h to JavaScript (embind), and
# krovane.html, the one page that holds the module, its glue and the page's
# own script, style and worker, so that it opens from a file with nothing
# else beside it. Included from src/CMakeLists.txt.

# No exceptions are caught (emscripten's default): the one catch on the way,
# the JSON writer's test of a path for UTF-8, cannot be reached, as the
# names in emscripten's file system are JavaScript strings, always UTF-8.

add_executable(krovane-module web/bindings.cpp)
target_link_libraries(krovane-module PRIVATE krovane_web)
# One thread: the page runs the module in a worker of its own, and the
# pipeline and the searches run serially on it. The memory grows with the
# library; the Node test loads the same module.
target_link_options(krovane-module PRIVATE
  --bind
  -sMODULARIZE=1 -sEXPORT_NAME=createKrovane
  -sENVIRONMENT=worker,node
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sFILESYSTEM=1)
set_target_properties(krovane-module PROPERTIES SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# emscripten's linker runs Node on Debian's JavaScript packages (acorn, in
# /usr/share/nodejs), where Debian's Node looks by itself and another Node
# (a newer one from elsewhere) does not.
find_path(KROVANE_NODE_PACKAGES acorn/package.json PATHS /usr/share/nodejs NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH)
if(KROVANE_NODE_PACKAGES)
  set_target_properties(krovane-module PROPERTIES
    CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${KROVANE_NODE_PACKAGES}")
endif()

find_program(KROVANE_NODE NAMES node nodejs REQUIRED)
set(page_sources
  ${CMAKE_CURRENT_SOURCE_DIR}/web/page/assemble.mjs
  ${CMAKE_CURRENT_SOURCE_DIR}/web/page/krovane.html
  ${CMAKE_CURRENT_SOURCE_DIR}/web/page/page.css
  ${CMAKE_CURRENT_SOURCE_DIR}/web/page/page.js
  ${CMAKE_CURRENT_SOURCE_DIR}/web/page/worker.js)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/krovane.html
  COMMAND ${KROVANE_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/web/page/assemble.mjs
          ${CMAKE_CURRENT_SOURCE_DIR}/web/page $<TARGET_FILE:krovane-module>
          ${CMAKE_BINARY_DIR}/krovane-module.wasm ${PROJECT_VERSION} ${CMAKE_BINARY_DIR}/krovane.html
  DEPENDS krovane-module ${page_sources}
  VERBATIM)
add_custom_target(page ALL DEPENDS ${CMAKE_BINARY_DIR}/krovane.html)
