# soxr, the resampler, as the target quendrel_soxr.
#
# Natively: Debian's libsoxr (libsoxr-dev). For Windows: the static library
# scripts/build-soxr-win makes from Debian's source package with the cross
# compiler, in QUENDREL_SOXR_WIN_PREFIX; configuring builds it the first time
# and finds it made after that.
if(TARGET quendrel_soxr)
  return()
endif()

if(WIN32)
  set(QUENDREL_SOXR_WIN_PREFIX ${CMAKE_SOURCE_DIR}/build/soxr-win CACHE PATH
    "Where scripts/build-soxr-win installs soxr for Windows")
  execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/build-soxr-win ${QUENDREL_SOXR_WIN_PREFIX}
    RESULT_VARIABLE quendrel_soxr_result)
  if(NOT quendrel_soxr_result EQUAL 0)
    message(FATAL_ERROR "scripts/build-soxr-win could not build soxr for Windows")
  endif()
  add_library(quendrel_soxr STATIC IMPORTED GLOBAL)
  set_target_properties(quendrel_soxr PROPERTIES
    IMPORTED_LOCATION ${QUENDREL_SOXR_WIN_PREFIX}/lib/libsoxr.a
    INTERFACE_INCLUDE_DIRECTORIES ${QUENDREL_SOXR_WIN_PREFIX}/include)
  # A script's edit rebuilds the library at the next configure.
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/scripts/build-soxr-win)
else()
  find_path(QUENDREL_SOXR_INCLUDE_DIR soxr.h)
  find_library(QUENDREL_SOXR_LIBRARY soxr)
  if(NOT QUENDREL_SOXR_INCLUDE_DIR OR NOT QUENDREL_SOXR_LIBRARY)
    message(FATAL_ERROR "soxr not found: scripts/install-deps installs libsoxr-dev")
  endif()
  add_library(quendrel_soxr UNKNOWN IMPORTED GLOBAL)
  set_target_properties(quendrel_soxr PROPERTIES
    IMPORTED_LOCATION ${QUENDREL_SOXR_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${QUENDREL_SOXR_INCLUDE_DIR})
endif()
