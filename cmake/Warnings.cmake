# The warnings every target of Pixadra's own is built with; targets link it privately, so
# nothing outside the project gets these flags. scripts/test builds with warnings as errors
# (CMAKE_COMPILE_WARNING_AS_ERROR).
add_library(pixadra_warnings INTERFACE)
target_compile_options(pixadra_warnings INTERFACE
  -Wall -Wextra -Wshadow -Wformat=2 -Wundef -Wconversion -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Wimplicit-fallthrough)
# Clang's -Wconversion also warns on every signed/unsigned change, which GCC keeps apart
# (-Wsign-conversion); byte and index arithmetic would drown the narrowing warnings in it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  target_compile_options(pixadra_warnings INTERFACE -Wno-sign-conversion)
endif()
