# One interface target that every project target links for the same warning set.
add_library(project_warnings INTERFACE)
target_compile_options(project_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wconversion -Wsign-conversion -Wdouble-promotion
  -Wimplicit-fallthrough)
# Off by default so that a plain build with another compiler version never fails on a new warning; the test
# script turns it on.
option(PROJECT_WERROR "Treat warnings as errors" OFF)
if(PROJECT_WERROR)
  target_compile_options(project_warnings INTERFACE -Werror)
endif()
