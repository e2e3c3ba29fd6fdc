# GMP with its C++ interface (libgmp-dev), the exact integers of the depth
# certificates: found by header and libraries, as the imported target
# GMP::gmpxx.
if(NOT TARGET GMP::gmpxx)
  find_path(QUORVEL_GMP_INCLUDE_DIR gmpxx.h)
  find_library(QUORVEL_GMPXX_LIBRARY gmpxx)
  find_library(QUORVEL_GMP_LIBRARY gmp)
  if(NOT QUORVEL_GMP_INCLUDE_DIR OR NOT QUORVEL_GMPXX_LIBRARY OR NOT QUORVEL_GMP_LIBRARY)
    message(FATAL_ERROR "the library needs GMP (libgmp-dev)")
  endif()
  add_library(GMP::gmpxx UNKNOWN IMPORTED)
  set_target_properties(GMP::gmpxx PROPERTIES IMPORTED_LOCATION ${QUORVEL_GMPXX_LIBRARY}
                                              INTERFACE_LINK_LIBRARIES ${QUORVEL_GMP_LIBRARY}
                                              INTERFACE_INCLUDE_DIRECTORIES ${QUORVEL_GMP_INCLUDE_DIR})
endif()
