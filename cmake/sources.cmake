# Every .cpp under the code folders is named in exactly one source list. Each list hands its files
# to tc_claim_sources(), which refuses a file that another list already holds or that does not
# exist; at the end of the configure, tc_check_sources() refuses a file that no list holds. So a
# new file cannot configure without being built, and a renamed one cannot leave a stale entry.
#
# Lists are claimed on every system and in every build kind (per-platform lists and the lists of
# folders a build leaves out too), so the check gives the same answer everywhere.

# The folders whose .cpp files the check covers (those that exist).
set(TC_CODE_FOLDERS platform formats convert forward reverse samples cli ui resources tests fuzz bench)

# tc_claim_sources(<owner> <files...>): the files (relative to the source root) belong to <owner>,
# a short description such as "tc_images SOURCES" shown in the messages.
function(tc_claim_sources owner)
  file(RELATIVE_PATH where ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_LIST_FILE})
  get_property(claimed GLOBAL PROPERTY TC_CLAIMED_SOURCES)
  foreach(f IN LISTS ARGN)
    if(IS_ABSOLUTE ${f})
      file(RELATIVE_PATH f ${CMAKE_SOURCE_DIR} ${f})
    endif()
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${f})
      message(FATAL_ERROR "${f} is listed for ${owner} in ${where} but does not exist: "
                          "remove it from that list, or correct its name there.")
    endif()
    if(f IN_LIST claimed)
      get_property(first GLOBAL PROPERTY "TC_SOURCE_OWNER:${f}")
      message(FATAL_ERROR "${f} is listed twice: for ${first} and for ${owner} (${where}). "
                          "A file belongs to one target; keep it in one of the lists and let the other "
                          "target link the library that builds it.")
    endif()
    list(APPEND claimed ${f})
    set_property(GLOBAL PROPERTY "TC_SOURCE_OWNER:${f}" "${owner} (${where})")
  endforeach()
  set_property(GLOBAL PROPERTY TC_CLAIMED_SOURCES ${claimed})
endfunction()

# tc_sources(<var> <owner> <files...>): claims the files and sets <var> to their full paths in the
# caller's scope, ready for add_library/add_executable.
function(tc_sources var owner)
  tc_claim_sources(${owner} ${ARGN})
  set(paths)
  foreach(f IN LISTS ARGN)
    if(IS_ABSOLUTE ${f})
      list(APPEND paths ${f})
    else()
      list(APPEND paths ${CMAKE_SOURCE_DIR}/${f})
    endif()
  endforeach()
  set(${var} ${paths} PARENT_SCOPE)
endfunction()

# Fails the configure on every .cpp of the code folders that no list holds, naming the lists that
# hold the other files of its folder. The glob only looks; it gives no target any source. With
# CONFIGURE_DEPENDS the build re-runs the configure (and so this check) when a file appears.
function(tc_check_sources)
  get_property(claimed GLOBAL PROPERTY TC_CLAIMED_SOURCES)
  set(found)
  foreach(folder IN LISTS TC_CODE_FOLDERS)
    if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${folder})
      file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
      list(APPEND found ${files})
    endif()
  endforeach()
  list(SORT found)
  set(problems)
  foreach(f IN LISTS found)
    if(f IN_LIST claimed)
      continue()
    endif()
    # Where the neighbours of the file are listed: the list it most likely belongs in.
    get_filename_component(dir ${f} DIRECTORY)
    set(neighbours)
    foreach(c IN LISTS claimed)
      get_filename_component(cdir ${c} DIRECTORY)
      if(cdir STREQUAL dir)
        get_property(owner GLOBAL PROPERTY "TC_SOURCE_OWNER:${c}")
        list(APPEND neighbours "${owner}")
      endif()
    endforeach()
    list(REMOVE_DUPLICATES neighbours)
    if(neighbours)
      list(JOIN neighbours "\n      " hint)
      string(APPEND problems "  ${f} is in no source list. Add it to the list of the target it belongs to; "
                             "the other files of ${dir}/ are listed for\n      ${hint}\n")
    else()
      string(APPEND problems "  ${f} is in no source list, and no other file of ${dir}/ is either. Add it to "
                             "the list of the target that builds it (cmake/targets.cmake for the core modules, "
                             "else the CMakeLists.txt of its folder).\n")
    endif()
  endforeach()
  if(problems)
    message(FATAL_ERROR "Every .cpp file must be in exactly one source list:\n${problems}")
  endif()
endfunction()
