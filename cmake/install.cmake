# Installation of the library: libquorvel.so with its SONAME, the public
# headers (those a caller includes, and nothing they do not include), the
# CMake package quorvel (target quorvel::quorvel) and quorvel.pc. Included
# from the top-level CMakeLists.txt.
include(CMakePackageConfigHelpers)

set(QUORVEL_PUBLIC_HEADERS
  include/quorvel/data_file.h
  include/quorvel/file_run.h
  include/quorvel/memory_budget.h
  include/quorvel/stage_region.h
  include/quorvel/staged_files.h
  include/quorvel/text_file.h
  include/quorvel/export.h
  include/quorvel/notions.h
  include/quorvel/outcome.h
  include/quorvel/point.h
  include/quorvel/quorvel.h
  include/quorvel/quorvel_region.h
  include/quorvel/region.h
  include/quorvel/depth.h
  include/quorvel/quorvel_depth.h
  include/quorvel/region_measures.h
  include/quorvel/timing.h
  include/quorvel/vector.h
  include/quorvel/version.h)
set(QUORVEL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/quorvel)


install(TARGETS quorvel EXPORT quorvelTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(TARGET quorvel_cli)
  # The installed command finds the library beside it.
  set_target_properties(quorvel_cli PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
  install(TARGETS quorvel_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${QUORVEL_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quorvel)
install(EXPORT quorvelTargets NAMESPACE quorvel:: DESTINATION ${QUORVEL_CMAKE_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/quorvelConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/quorvelConfig.cmake
                              INSTALL_DESTINATION ${QUORVEL_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/quorvelConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/quorvelConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/quorvelConfigVersion.cmake
              ${CMAKE_CURRENT_LIST_DIR}/glpk.cmake ${CMAKE_CURRENT_LIST_DIR}/gmp.cmake DESTINATION ${QUORVEL_CMAKE_DIR})

# quorvel.pc, its prefix relative to its own place (LIBDIR/pkgconfig), so that
# the prefix given to `cmake --install --prefix` holds.
set(QUORVEL_PC_PREFIX "\${pcfiledir}/..")
string(REPLACE "/" ";" QUORVEL_LIBDIR_PARTS "${CMAKE_INSTALL_LIBDIR}")
foreach(part IN LISTS QUORVEL_LIBDIR_PARTS)
  string(APPEND QUORVEL_PC_PREFIX "/..")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/quorvel.pc.in ${CMAKE_CURRENT_BINARY_DIR}/quorvel.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/quorvel.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
