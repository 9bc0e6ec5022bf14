# quendrel_add_sounds(TARGET <target> MANIFEST <file> [NAME <name>] [PREFIX <prefix>])
#
# Converts the sounds a manifest lists into one C unit and its header with
# `quendrel-cli bank`, and adds both to <target>, with the folder of the
# header and quendrel_decoder.h on its include path.
#   MANIFEST  the manifest, relative to the current source folder
#   NAME      the files' name: <name>.c and <name>.h (default: the
#             manifest's name without its extension)
#   PREFIX    --prefix of the bank: the table's name and its enum's prefix,
#             for a target with two banks
# The unit is rebuilt when the manifest or any sound it reads changes (the
# dependency file that --depfile writes), and only then; its bytes carry no
# date (--no-date), so that a bank made again from the same sounds leaves
# the unit as it was and nothing is compiled again. As the unit and header
# may then keep their old times, the rule's output is a stamp that the
# command makes new (CMake's "witness"), and they are its byproducts: the
# next build runs nothing, with every generator.
# Call it in the folder that defines <target>.
#
# For example,
#   quendrel_add_sounds(TARGET fw MANIFEST sounds/effects.txt PREFIX effects)
# is short for, with S the folder ${CMAKE_CURRENT_BINARY_DIR}/quendrel_sounds,
#   add_custom_command(OUTPUT S/effects.stamp BYPRODUCTS S/effects.c S/effects.h
#     COMMAND Quendrel::quendrel-cli bank ${CMAKE_CURRENT_SOURCE_DIR}/sounds/effects.txt
#             -o S/effects.c --header S/effects.h --no-date --stamp S/effects.stamp
#             --prefix effects --depfile S/effects.d
#     DEPENDS sounds/effects.txt $<TARGET_FILE:Quendrel::quendrel-cli>
#     DEPFILE S/effects.d VERBATIM)
#   target_sources(fw PRIVATE S/effects.stamp S/effects.c S/effects.h)
#   target_include_directories(fw PRIVATE S ${Quendrel_INCLUDE_DIR})

include_guard(GLOBAL)

# The function runs under the policies of this file, whatever the project's.
cmake_policy(PUSH)
cmake_policy(VERSION 3.20)

function(quendrel_add_sounds)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "TARGET;MANIFEST;NAME;PREFIX" "")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quendrel_add_sounds: unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_TARGET OR NOT TARGET "${ARG_TARGET}")
    message(FATAL_ERROR "quendrel_add_sounds: TARGET must name a target of the project, not '${ARG_TARGET}'")
  endif()
  if(NOT ARG_MANIFEST)
    message(FATAL_ERROR "quendrel_add_sounds: MANIFEST is missing")
  endif()
  get_filename_component(manifest "${ARG_MANIFEST}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT EXISTS "${manifest}")
    message(FATAL_ERROR "quendrel_add_sounds: the manifest ${manifest} does not exist")
  endif()
  set(name "${ARG_NAME}")
  if(NOT name)
    get_filename_component(name "${manifest}" NAME_WE)
  endif()

  set(folder "${CMAKE_CURRENT_BINARY_DIR}/quendrel_sounds")
  set(unit "${folder}/${name}.c")
  set(header "${folder}/${name}.h")
  set(depfile "${folder}/${name}.d")
  set(stamp "${folder}/${name}.stamp")
  set(command Quendrel::quendrel-cli bank "${manifest}" -o "${unit}" --header "${header}" --no-date
              --stamp "${stamp}")
  if(ARG_PREFIX)
    list(APPEND command --prefix "${ARG_PREFIX}")
  endif()

  # Ninja and the Makefile generators read the dependency file (CMake 3.20),
  # Visual Studio and Xcode from CMake 3.21; elsewhere the manifest alone
  # is known.
  if(CMAKE_GENERATOR MATCHES "Ninja|Makefiles" OR CMAKE_VERSION VERSION_GREATER_EQUAL 3.21)
    list(APPEND command --depfile "${depfile}")
    set(dependencies DEPFILE "${depfile}")
  else()
    set(dependencies "")
  endif()
  file(MAKE_DIRECTORY "${folder}")
  add_custom_command(OUTPUT "${stamp}" BYPRODUCTS "${unit}" "${header}"
    COMMAND ${command}
    DEPENDS "${manifest}" "$<TARGET_FILE:Quendrel::quendrel-cli>"
    ${dependencies}
    COMMENT "Converting the sounds of ${ARG_MANIFEST}"
    VERBATIM)
  target_sources("${ARG_TARGET}" PRIVATE "${stamp}" "${unit}" "${header}")
  # The include path, not Quendrel::decoder: target_link_libraries's keyword
  # form would clash with a project that links the target without keywords.
  target_include_directories("${ARG_TARGET}" PRIVATE "${folder}" "${Quendrel_INCLUDE_DIR}")
endfunction()

cmake_policy(POP)
