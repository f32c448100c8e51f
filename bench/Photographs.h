#pragma once
// The conformance photographs of the test data, which the benchmarks on real-photo tiles cut
// their tiles from, and the picture of their cells.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "imaging/Bitmap.h"

namespace pixadra {

// The photographs that load; empty when the test data is not present.
std::vector<Bitmap> LoadPhotographs();

// A 4:3 window of a random photograph at a random place: its unit (a quarter of its width) is
// at least `smallestUnit` and at most the photograph's largest unit, drawn from a band of half
// that largest unit beginning at `1 / offsetDivisor` of it. Every draw comes from `rng`, so one
// seed gives one sequence of windows.
Bitmap RandomWindow(const std::vector<Bitmap>& photos, std::mt19937& rng, int smallestUnit = 2,
                    int offsetDivisor = 6);

// Whether the benchmark can go on: when the photographs are not `present`, it is marked as
// skipped with a message that says so.
bool PhotographsPresent(benchmark::State& state, bool present);

// The largest photograph resampled to width x height.
Bitmap LargestResampled(const std::vector<Bitmap>& photos, int width, int height);

}  // namespace pixadra
