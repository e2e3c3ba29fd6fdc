# GLPK (libglpk-dev), the linear-program solver of depth and membership. It
# ships no CMake package or pkg-config file: found by its header and library,
# as the imported target GLPK::glpk.
if(NOT TARGET GLPK::glpk)
  find_path(QUORVEL_GLPK_INCLUDE_DIR glpk.h)
  find_library(QUORVEL_GLPK_LIBRARY glpk)
  if(NOT QUORVEL_GLPK_INCLUDE_DIR OR NOT QUORVEL_GLPK_LIBRARY)
    message(FATAL_ERROR "the library needs GLPK (libglpk-dev)")
  endif()
  add_library(GLPK::glpk UNKNOWN IMPORTED)
  set_target_properties(GLPK::glpk PROPERTIES IMPORTED_LOCATION ${QUORVEL_GLPK_LIBRARY}
                                              INTERFACE_INCLUDE_DIRECTORIES ${QUORVEL_GLPK_INCLUDE_DIR})
endif()
