# Precompiled headers for the heavy headers (KESTRIX_PCH).
#
# One precompiled header is built per kind of target and reused by every
# target of that kind (REUSE_FROM), so that a new library or test program
# adds no precompiled header of its own. Reuse needs the same compile
# flags, so libraries (-fPIC), test programs (-fPIE) and the Python modules
# (hidden visibility) each have a holder target of their own.

# Boost.Asio as rpc/Connection.h includes it.
set(KESTRIX_PCH_ASIO
  <boost/asio/deadline_timer.hpp>
  <boost/asio/io_context.hpp>
  <boost/asio/ip/tcp.hpp>
  <boost/date_time/posix_time/posix_time_types.hpp>)

# _kestrix_pch_holder(<holder> OBJECT|EXECUTABLE LIBS <libs...> HEADERS <headers...>)
function(_kestrix_pch_holder holder kind)
  if(TARGET ${holder})
    return()
  endif()
  cmake_parse_arguments(H "" "" "LIBS;HEADERS" ${ARGN})
  set(source ${CMAKE_BINARY_DIR}/pch/${holder}.cpp)
  file(WRITE ${source}.in "int kestrix_pch_holder_${holder}() { return 0; }\nint main() { return 0; }\n")
  configure_file(${source}.in ${source} COPYONLY)  # rewritten only when it changes
  if(kind STREQUAL "EXECUTABLE")
    add_executable(${holder} EXCLUDE_FROM_ALL ${source})
  else()
    add_library(${holder} OBJECT EXCLUDE_FROM_ALL ${source})
  endif()
  target_link_libraries(${holder} PRIVATE ${H_LIBS})
  target_precompile_headers(${holder} PRIVATE ${H_HEADERS})
endfunction()

# kestrix_pch(<target> LIBRARY|TEST|PYTHON): `target` reuses the
# precompiled header of its kind.
function(kestrix_pch target kind)
  if(NOT KESTRIX_PCH)
    return()
  endif()
  if(kind STREQUAL "LIBRARY")
    set(holder kestrix_pch_library)
    _kestrix_pch_holder(${holder} OBJECT LIBS Boost::boost HEADERS ${KESTRIX_PCH_ASIO})
  elseif(kind STREQUAL "TEST")
    set(holder kestrix_pch_test)
    _kestrix_pch_holder(${holder} EXECUTABLE LIBS GTest::gtest Boost::boost HEADERS <gtest/gtest.h> ${KESTRIX_PCH_ASIO})
  elseif(kind STREQUAL "PYTHON")
    set(holder kestrix_pch_python)
    # The binding runtime's core header brings Python.h (after the macro it
    # needs) and the object model's base headers.
    _kestrix_pch_holder(${holder} OBJECT LIBS Python3::Module Boost::boost
      HEADERS ${PROJECT_SOURCE_DIR}/python/runtime/Core.h ${KESTRIX_PCH_ASIO})
    target_include_directories(${holder} PRIVATE ${PROJECT_SOURCE_DIR})
    set_target_properties(${holder} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  else()
    message(FATAL_ERROR "kestrix_pch: unknown kind ${kind}")
  endif()
  target_precompile_headers(${target} REUSE_FROM ${holder})
endfunction()
