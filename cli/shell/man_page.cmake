# Writes the man page quorvel.1 with help2man from the command's own help:
# the main --help, then each command's --help in a section of its own.
# Run as cmake -DQUORVEL=... -DHELP2MAN=... -DOUTPUT=... -P man_page.cmake.
set(include_file "${OUTPUT}.include")
file(WRITE "${include_file}" "")
foreach(command run region view)
  execute_process(COMMAND "${QUORVEL}" ${command} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "quorvel ${command} --help failed")
  endif()
  # The exit statuses are the main help's, once.
  string(FIND "${help}" "\nExit status:" footer)
  if(footer GREATER 0)
    string(SUBSTRING "${help}" 0 ${footer} help)
    string(APPEND help "\n")
  endif()
  string(REGEX REPLACE "\\\\" "\\\\e" help "${help}")
  string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" help "${help}")
  file(APPEND "${include_file}" "[COMMAND ${command}]\n.nf\n${help}.fi\n\n")
endforeach()
execute_process(COMMAND "${HELP2MAN}" --no-info --no-discard-stderr
                        --name "exact trimmed regions of multivariate data"
                        --include "${include_file}" --output "${OUTPUT}" "${QUORVEL}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed")
endif()
