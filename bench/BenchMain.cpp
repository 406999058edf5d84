// The main() of the benchmark programs: reports the build type with the
// results, so numbers from a debug build are never taken for real ones.
#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
#ifdef NDEBUG
    benchmark::AddCustomContext("kestrix_build", "optimized");
#else
    benchmark::AddCustomContext("kestrix_build", "DEBUG - numbers are not representative");
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
