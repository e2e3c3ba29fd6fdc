# Reads src/library_build.txt, the one list of the library's source folders
# and numeric flags that the R and Python builds read too, and the version
# from include/quorvel/version.h.
#   quorvel_read_library_build(ROOT) sets QUORVEL_SOURCE_FOLDERS,
#   QUORVEL_NUMERIC_FLAGS and QUORVEL_SOURCES (the .cpp files);
#   quorvel_read_version(ROOT) sets QUORVEL_VERSION.
function(quorvel_library_build_field root field out)
  file(STRINGS ${root}/src/library_build.txt line REGEX "^${field}:")
  if(NOT line)
    message(FATAL_ERROR "src/library_build.txt has no line '${field}:'")
  endif()
  string(REGEX REPLACE "^${field}:[ \t]*" "" line "${line}")
  separate_arguments(line UNIX_COMMAND "${line}")
  set(${out} ${line} PARENT_SCOPE)
endfunction()

function(quorvel_read_library_build root)
  quorvel_library_build_field(${root} folders folders)
  quorvel_library_build_field(${root} numeric_flags flags)
  # Fused multiply-adds would change the single-precision results: the list
  # must keep contractions off, whoever edits it.
  if(NOT "-ffp-contract=off" IN_LIST flags)
    message(FATAL_ERROR "src/library_build.txt: numeric_flags must hold -ffp-contract=off")
  endif()
  set(globs)
  foreach(folder IN LISTS folders)
    list(APPEND globs ${root}/src/${folder}/*.cpp)
  endforeach()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${globs})
  list(SORT sources)
  set(QUORVEL_SOURCE_FOLDERS ${folders} PARENT_SCOPE)
  set(QUORVEL_NUMERIC_FLAGS ${flags} PARENT_SCOPE)
  set(QUORVEL_SOURCES ${sources} PARENT_SCOPE)
endfunction()

function(quorvel_read_version root)
  set(parts)
  foreach(part MAJOR MINOR PATCH)
    file(STRINGS ${root}/include/quorvel/version.h line REGEX "^#define QUORVEL_VERSION_${part} ")
    string(REGEX REPLACE "^#define QUORVEL_VERSION_${part} +([0-9]+).*" "\\1" number "${line}")
    if(NOT number MATCHES "^[0-9]+$")
      message(FATAL_ERROR "include/quorvel/version.h: no QUORVEL_VERSION_${part}")
    endif()
    list(APPEND parts ${number})
  endforeach()
  list(JOIN parts "." version)
  set(QUORVEL_VERSION ${version} PARENT_SCOPE)
endfunction()
