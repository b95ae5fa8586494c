# The folders of src/ from the bottom up: a file may include its own folder
# and the folders before it in this list, never one after it, so the
# folders' dependencies stay one way down and no loop can form. README.md
# ("Layout") says what each folder holds and which seam each upward step
# goes through.
#
# Run as a script: cmake -DSRC_DIR=<repo>/src [-DSTAMP=<file>] -P check_layers.cmake
# The build runs it whenever a source file changes (target check_layers), and
# ctest runs it as the test "layers". It prints every upward include, as
# file:line, and fails.
set(TILLRIDER_LAYERS platform utils core analytics run camera levels ui services bot app)

if(CMAKE_SCRIPT_MODE_FILE)
  if(NOT SRC_DIR)
    message(FATAL_ERROR "check_layers.cmake: SRC_DIR is not set (-DSRC_DIR=<repo>/src)")
  endif()
  set(problems "")
  file(GLOB folders RELATIVE ${SRC_DIR} ${SRC_DIR}/*)
  foreach(folder ${folders})
    if(NOT IS_DIRECTORY ${SRC_DIR}/${folder})
      continue()
    endif()
    list(FIND TILLRIDER_LAYERS ${folder} rank)
    if(rank EQUAL -1)
      string(APPEND problems "\n  src/${folder}/: a folder with no place in the order (add it to TILLRIDER_LAYERS in cmake/check_layers.cmake)")
      continue()
    endif()
    file(GLOB_RECURSE files RELATIVE ${SRC_DIR} ${SRC_DIR}/${folder}/*.cpp ${SRC_DIR}/${folder}/*.hpp ${SRC_DIR}/${folder}/*.h)
    foreach(f ${files})
      file(STRINGS ${SRC_DIR}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
      # file(STRINGS) gives no line numbers: find them by reading the lines in order.
      file(STRINGS ${SRC_DIR}/${f} all)
      foreach(line ${lines})
        if(line MATCHES "#[ \t]*include[ \t]*\"([A-Za-z0-9_]+)/")
          set(target ${CMAKE_MATCH_1})
          list(FIND TILLRIDER_LAYERS ${target} target_rank)
          if(target_rank GREATER rank)
            list(FIND all "${line}" n)
            math(EXPR n "${n} + 1")
            string(APPEND problems "\n  src/${f}:${n}: src/${folder}/ includes src/${target}/, which lies above it")
          endif()
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(problems)
    list(JOIN TILLRIDER_LAYERS " < " order)
    message(FATAL_ERROR "upward includes (the folder order is ${order}):${problems}\n"
                        "A lower folder reaches a higher one through a seam it declares (a hook or an interface) that the higher one fills at start-up.")
  endif()
  if(STAMP)
    file(TOUCH ${STAMP})
  endif()
endif()
