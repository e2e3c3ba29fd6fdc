# Targets of the in-memory interface tests, included from tests/CMakeLists.txt.

# The test of the C example runs the built program.
target_compile_definitions(quorvel_tests PRIVATE QUORVEL_REGION_EXAMPLE="$<TARGET_FILE:quorvel_region_from_array>")
add_dependencies(quorvel_tests quorvel_region_from_array)

# The concurrency test once more, with the library's sources built with
# ThreadSanitizer into one small program: any data race between threads that
# compute regions fails it.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS -fsanitize=thread)
set(CMAKE_REQUIRED_LINK_OPTIONS -fsanitize=thread)
check_cxx_source_compiles("int main() { return 0; }" QUORVEL_HAVE_TSAN)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
# ThreadSanitizer cannot be combined with the address sanitizer build, which
# builds everything else with its own flags.
if(QUORVEL_SANITIZE OR QUORVEL_TSAN)
  message(STATUS "Sanitizer build: the api_concurrency_tsan test is built only in the ordinary build")
elseif(QUORVEL_HAVE_TSAN)
  find_package(Threads REQUIRED)
  add_executable(quorvel_api_tsan ${QUORVEL_SOURCES}
                                  ${CMAKE_CURRENT_SOURCE_DIR}/api/api_concurrency_test.cpp
                                  ${CMAKE_CURRENT_SOURCE_DIR}/support/data_file.cpp
                                  ${CMAKE_CURRENT_SOURCE_DIR}/support/point_cloud.cpp
                                  ${CMAKE_CURRENT_SOURCE_DIR}/support/temp_dir.cpp)
  target_include_directories(quorvel_api_tsan PRIVATE ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR}/src
                                                      ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(quorvel_api_tsan PRIVATE ${QUORVEL_NUMERIC_FLAGS} -fsanitize=thread -g)
  target_link_options(quorvel_api_tsan PRIVATE -fsanitize=thread)
  target_link_libraries(quorvel_api_tsan PRIVATE Boost::boost GTest::gtest GTest::gtest_main Threads::Threads
                                                 Qhull::qhull_r GLPK::glpk GMP::gmpxx)
  add_test(NAME api_concurrency_tsan COMMAND quorvel_api_tsan)
  set_tests_properties(api_concurrency_tsan PROPERTIES ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1")
else()
  message(STATUS "ThreadSanitizer is not available: the api_concurrency_tsan test is not built")
endif()
