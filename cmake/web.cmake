# The browser build (emcmake cmake ... -DTILLRIDER_WEB_DEPS=DIR; scripts/web
# drives it). It gives the targets the native build finds on the system the
# same names, made for wasm:
#   SDL2::SDL2, PkgConfig::BULLET     static libraries built by scripts/web from
#                                      Debian's sources into TILLRIDER_WEB_DEPS
#   glm, nlohmann_json, spdlog, fmt,   copies of the system's headers (the host's
#   CLI11, TinyGLTF, PkgConfig::STB    /usr/include cannot be on em++'s path);
#                                      spdlog and fmt header-only, stb and tinygltf
#                                      compiled once here
#   PkgConfig::EPOXY                   GLES 3 (WebGL2) behind epoxy's header
#   PkgConfig::HTTPLIB                 the fetch client behind httplib's header
#   Threads::Threads                   -pthread
# and then builds two programs from the same objects: tillrider.js (the
# command-line program for node, on the real file system) and the page
# (page/index.html with tillrider_page.js/.wasm/.data).
if(NOT TILLRIDER_WEB_DEPS)
  message(FATAL_ERROR "the web build needs -DTILLRIDER_WEB_DEPS=<folder with SDL2 and Bullet for wasm> (scripts/web makes it)")
endif()
set(TILLRIDER_TESTS OFF CACHE BOOL "" FORCE)
set(TILLRIDER_BENCH OFF CACHE BOOL "" FORCE)

# Exceptions are C++'s (the game throws and catches); threads for the ads
# SDK's worker, the analytics writer and uploader.
set(_web_flags -pthread -fexceptions)
add_compile_options(${_web_flags} -Wno-deprecated-experimental-coroutine -Wno-dollar-in-identifier-extension)
# <coroutine> for libc++ 13 (src/platform/web/compat/std/coroutine).
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/src/platform/web/compat/std)
add_link_options(${_web_flags})

set(_hdr ${CMAKE_BINARY_DIR}/web-include)
foreach(d glm nlohmann spdlog fmt CLI tweeny)
  if(NOT EXISTS ${_hdr}/${d})
    file(COPY /usr/include/${d} DESTINATION ${_hdr})
  endif()
endforeach()
file(COPY /usr/include/tiny_gltf.h DESTINATION ${_hdr})
foreach(h stb_image.h stb_image_write.h stb_truetype.h stb_rect_pack.h)
  file(COPY /usr/include/stb/${h} DESTINATION ${_hdr}/stb)
endforeach()

# An imported interface target: _web_target(NAME [INCLUDE dirs...] [DEFINE defs...] [LINK libs...] [OPTIONS opts...]).
function(_web_target name)
  cmake_parse_arguments(W "" "" "INCLUDE;DEFINE;LINK;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  foreach(pair INCLUDE=INCLUDE_DIRECTORIES DEFINE=COMPILE_DEFINITIONS LINK=LINK_LIBRARIES OPTIONS=LINK_OPTIONS)
    string(REPLACE "=" ";" pair ${pair})
    list(GET pair 0 key)
    list(GET pair 1 property)
    if(W_${key})
      set_property(TARGET ${name} PROPERTY INTERFACE_${property} ${W_${key}})
    endif()
  endforeach()
endfunction()
set(_deps ${TILLRIDER_WEB_DEPS})
set(_compat ${CMAKE_SOURCE_DIR}/src/platform/web/compat)
_web_target(glm::glm INCLUDE ${_hdr})
_web_target(nlohmann_json::nlohmann_json INCLUDE ${_hdr})
_web_target(fmt::fmt INCLUDE ${_hdr} DEFINE FMT_HEADER_ONLY)
_web_target(spdlog::spdlog INCLUDE ${_hdr} DEFINE SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY)
_web_target(CLI11::CLI11 INCLUDE ${_hdr})
_web_target(Threads::Threads OPTIONS -pthread)
_web_target(SDL2::SDL2 INCLUDE ${_deps}/include ${_deps}/include/SDL2 LINK ${_deps}/lib/libSDL2.a)
_web_target(PkgConfig::BULLET INCLUDE ${_deps}/include/bullet
            LINK ${_deps}/lib/libBulletDynamics.a ${_deps}/lib/libBulletCollision.a ${_deps}/lib/libLinearMath.a)
_web_target(PkgConfig::EPOXY INCLUDE ${_compat})
_web_target(PkgConfig::HTTPLIB INCLUDE ${_compat} OPTIONS -sFETCH=1)

# stb and tinygltf are libraries on the system; here their implementations
# are compiled from the same headers.
add_library(web_third_party STATIC ${CMAKE_SOURCE_DIR}/web/third_party.cpp)
target_include_directories(web_third_party SYSTEM PUBLIC ${_hdr} ${_hdr}/stb)
_web_target(PkgConfig::STB INCLUDE ${_hdr}/stb LINK web_third_party)
_web_target(TinyGLTF::TinyGLTF INCLUDE ${_hdr} LINK web_third_party)

# After the top file has made the game's libraries: the two programs.
macro(tillrider_web_programs)
  # Memory grows as the levels need; threads come from a pool made at start
  # (a thread made later would wait for the main thread to yield).
  # Both link the renderer (the command-line program has shot and play).
  set(_web_link -sALLOW_MEMORY_GROWTH=1 -sPTHREAD_POOL_SIZE=4 -sFETCH=1 -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2
      -sFULL_ES3=1 -Wno-pthreads-mem-growth)
  # The command-line program for node: the real file system, exits at the end.
  target_link_options(tillrider PRIVATE ${_web_link} -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sENVIRONMENT=node,worker
                      -sPROXY_TO_PTHREAD=0)

  add_executable(tillrider_page ${CMAKE_SOURCE_DIR}/web/page_main.cpp)
  target_link_libraries(tillrider_page PRIVATE app_code)
  target_link_options(tillrider_page PRIVATE ${_web_link} -sENVIRONMENT=web,worker
                      "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','addRunDependency','removeRunDependency','ccall','UTF8ToString']"
                      -lidbfs.js --preload-file ${CMAKE_SOURCE_DIR}/assets@/assets)
  set_target_properties(tillrider_page PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/page)
  # The page's own files beside the program's.
  set(_page_files)
  foreach(f index.html page.js)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/page/${f}
      COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/${f} ${CMAKE_BINARY_DIR}/page/${f}
      DEPENDS ${CMAKE_SOURCE_DIR}/web/${f} VERBATIM)
    list(APPEND _page_files ${CMAKE_BINARY_DIR}/page/${f})
  endforeach()
  add_custom_target(tillrider_page_files ALL DEPENDS ${_page_files})
  add_dependencies(tillrider_page tillrider_page_files)
endmacro()

# The game's libraries are linked whole ($<LINK_LIBRARY:WHOLE_ARCHIVE,...>);
# CMake knows no such feature for emscripten, whose linker takes ld's flags.
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
