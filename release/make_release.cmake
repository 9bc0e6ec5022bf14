# Makes the folder and the zip that Windows users download: run by the
# release target as
#
#   cmake -DFOLDER=<folder to make> -DZIP=<zip to write> -DSTRIP=<strip or empty>
#         -DPROGRAMS=<exe;...> -DTEXTS=<source=name;...> -DFILES=<file;...>
#         [-DFILES_IN=<subfolder=file;...>] -P make_release.cmake
#
# PROGRAMS are copied without their symbols, TEXTS get Windows line ends
# under their new names (LICENSE becomes LICENSE.txt, which Notepad opens; a
# name may start with a subfolder), FILES are copied as they are, FILES_IN
# as they are into a subfolder. The folder is made afresh, so nothing of an
# earlier release stays in it, and the zip holds the folder itself: it
# unpacks into one folder named after the release.
foreach(required FOLDER ZIP PROGRAMS TEXTS FILES)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "make_release.cmake: ${required} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")

foreach(program IN LISTS PROGRAMS)
  get_filename_component(name "${program}" NAME)
  if(STRIP)
    execute_process(COMMAND "${STRIP}" --strip-all -o "${FOLDER}/${name}" "${program}"
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "make_release.cmake: could not strip ${program}")
    endif()
  else()
    file(COPY "${program}" DESTINATION "${FOLDER}")
  endif()
endforeach()

foreach(text IN LISTS TEXTS)
  string(REGEX MATCH "^(.*)=([^=]+)$" matched "${text}")
  if(NOT matched)
    message(FATAL_ERROR "make_release.cmake: '${text}' is not source=name")
  endif()
  set(source "${CMAKE_MATCH_1}")
  set(name "${CMAKE_MATCH_2}")
  file(READ "${source}" content)
  string(REPLACE "\r\n" "\n" content "${content}")
  string(REPLACE "\n" "\r\n" content "${content}")
  file(WRITE "${FOLDER}/${name}" "${content}")
endforeach()

foreach(file IN LISTS FILES)
  file(COPY "${file}" DESTINATION "${FOLDER}")
endforeach()

foreach(entry IN LISTS FILES_IN)
  string(REGEX MATCH "^([^=]+)=(.+)$" matched "${entry}")
  if(NOT matched)
    message(FATAL_ERROR "make_release.cmake: '${entry}' is not subfolder=file")
  endif()
  file(COPY "${CMAKE_MATCH_2}" DESTINATION "${FOLDER}/${CMAKE_MATCH_1}")
endforeach()

get_filename_component(parent "${FOLDER}" DIRECTORY)
get_filename_component(top "${FOLDER}" NAME)
file(REMOVE "${ZIP}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${ZIP}" --format=zip "${top}"
                WORKING_DIRECTORY "${parent}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "make_release.cmake: could not write ${ZIP}")
endif()
