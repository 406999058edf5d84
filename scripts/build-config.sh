# Sourced by scripts/example.sh and scripts/test.sh: the CMake settings they
# share, so that the README's two commands build build/release alike.

# One ctest entry per test program (KESTRIX_TEST_DISCOVERY off): no test
# program runs at build time, and one process runs all cases of a program.
# Line tables only (-g1) instead of full debug information: sanitizer
# reports keep their file and line, and compiling takes about a third less.
# Unity builds (sources compiled in batches, one batch per area in the
# library, the module and the simulated server) parse the shared headers
# once per batch: a third less compile time again; file-local names must
# therefore be unique within each area and test program.
KESTRIX_COMMON_CONFIG=(-DKESTRIX_TEST_DISCOVERY=OFF -DCMAKE_UNITY_BUILD=ON
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
  "-DCMAKE_CXX_FLAGS_DEBUG=-g1")
# lld links the sixty-odd test programs in half the time of the default
# linker (GCC and clang both take it).
if command -v ld.lld >/dev/null 2>&1; then
  KESTRIX_COMMON_CONFIG+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld
    -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=lld)
fi

# build/release: the optimized library, module and simulated server (and the
# benchmarks), no C++ test programs. It serves the examples, the Python
# tests and the benchmarks; the C++ test programs run under the sanitizers.
# No debug information (a quarter of its compile time): the sanitizer
# builds carry the line tables that reports need.
KESTRIX_RELEASE_CONFIG=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRIX_TEST_PROGRAMS=OFF "${KESTRIX_COMMON_CONFIG[@]}"
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g0 -DNDEBUG")
# What an example needs of build/release: the module with its package and
# the simulated server.
KESTRIX_EXAMPLE_TARGETS=(_kestrix kestrixll kestrix-testserver)
