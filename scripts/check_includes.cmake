# Fails, naming each file and line, when a source under ROOT has an #include that climbs out of
# its folder ("../"). The build refuses such a source too (scripts/compile-checked); this also
# finds them in headers.
#   cmake -DROOT=<source folder> [-DDIRS=<folders under ROOT>] [-DPROBES=ON] -P check_includes.cmake
# The layering probes that must not compile (tests/layering, "Must not compile") are left out
# unless PROBES is ON.
if(NOT DIRS)
  set(DIRS platform frame programs quads textsurface atlasfont tools tests bench fuzz)
endif()
set(files "")
foreach(dir ${DIRS})
  file(GLOB_RECURSE found LIST_DIRECTORIES false
    ${ROOT}/${dir}/*.cpp ${ROOT}/${dir}/*.cc ${ROOT}/${dir}/*.c ${ROOT}/${dir}/*.h ${ROOT}/${dir}/*.hpp
    ${ROOT}/${dir}/*.def ${ROOT}/${dir}/*.inc)
  list(APPEND files ${found})
endforeach()
list(SORT files)
set(climbs 0)
foreach(file ${files})
  if(NOT PROBES AND file MATCHES "/tests/layering/")
    file(STRINGS ${file} probe REGEX "Must not compile" LIMIT_COUNT 1)
    if(probe)
      continue()
    endif()
  endif()
  file(STRINGS ${file} lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"\\.\\./")
      file(RELATIVE_PATH shown ${ROOT} ${file})
      message("${shown}:${number}: an #include climbs out of its folder: ${line}")
      math(EXPR climbs "${climbs} + 1")
    endif()
  endforeach()
endforeach()
list(LENGTH files count)
if(climbs GREATER 0)
  message(FATAL_ERROR "${climbs} includes climb out of their folders (of ${count} files read)")
endif()
message("no include climbs out of its folder (${count} files read)")
