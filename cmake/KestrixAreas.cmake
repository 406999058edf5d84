# kestrix_area(<name> [INCLUDES <areas...>] [ROLE traffic|rendezvous])
#
# Declares one area: a folder name shared by every layer, e.g. `stream` or
# `port/results`. The layers find the area's files by that name alone:
#
#   api/<name>/*.cpp                          the library (kestrix_api)
#   python/bindings/<name>.cpp, <name>_*.cpp  the _kestrix module
#   python/manifest/<name>*.txt               the module's manifest slices
#   tests/api/<name>/CMakeLists.txt           the area's C++ test programs
#   tests/testserver/areas/<name>/*.cpp       the simulated server's area; its
#                                             *Test.cpp sources form the program
#                                             testserver_<ident>_test
#   tests/python/<name>/                      pytest tests and the census slice
#
# A simulated-server area defines `KESTRIX_TESTSERVER_AREA(<ident>)`
# (tests/testserver/core/Commands.h); the server registers the areas of its
# role in declaration order. <ident> is <name> with '/' as '_'. Each area is
# one unity group in each target, so file-local names need to be unique
# only within their area.
#
# INCLUDES names the areas below it whose headers the area's api/ sources
# may include (and, through them, whatever those may include); each must be
# declared before it, so the areas form layers. scripts/check-includes.py
# holds every include to these lines.
function(kestrix_area name)
  cmake_parse_arguments(KA "" "ROLE" "INCLUDES" ${ARGN})
  if(NOT KA_ROLE)
    set(KA_ROLE traffic)
  endif()
  if(NOT KA_ROLE MATCHES "^(traffic|rendezvous)$")
    message(FATAL_ERROR "kestrix_area(${name}): ROLE is traffic or rendezvous, not ${KA_ROLE}")
  endif()
  get_property(areas GLOBAL PROPERTY KESTRIX_AREAS)
  if(name IN_LIST areas)
    message(FATAL_ERROR "kestrix_area(${name}) declared twice")
  endif()
  foreach(lower ${KA_INCLUDES})
    if(NOT lower IN_LIST areas)
      message(FATAL_ERROR "kestrix_area(${name}): ${lower} is not declared before it")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY KESTRIX_AREAS ${name})
  set_property(GLOBAL PROPERTY KESTRIX_AREA_ROLE_${name} ${KA_ROLE})
endfunction()

# The declared areas, in declaration order.
function(kestrix_areas out)
  get_property(areas GLOBAL PROPERTY KESTRIX_AREAS)
  set(${out} ${areas} PARENT_SCOPE)
endfunction()

# <ident>: the area name usable in C++ and target names.
function(kestrix_area_ident name out)
  string(REPLACE "/" "_" ident ${name})
  set(${out} ${ident} PARENT_SCOPE)
endfunction()

# Adds `sources` to `target` as the unity group of `area`. Call it in the
# directory that defines the target: source properties are per directory.
function(kestrix_area_sources target area)
  if(NOT ARGN)
    return()
  endif()
  kestrix_area_ident(${area} ident)
  target_sources(${target} PRIVATE ${ARGN})
  set_source_files_properties(${ARGN} PROPERTIES UNITY_GROUP ${ident})
  set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
endfunction()

# The sources of `dir` (absolute) matching `pattern`, without the tests
# (*Test.cpp); found again whenever the build runs.
function(kestrix_area_glob out dir pattern)
  file(GLOB found CONFIGURE_DEPENDS ${dir}/${pattern})
  list(FILTER found EXCLUDE REGEX "Test\\.cpp$")
  list(SORT found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()
