// The one uniform random generator: seeded from the clock in the program, seeded by hand in
// tests so that random choices come out the same every run.
#pragma once

#include <cstdint>
#include <random>

namespace hovk {

class Random {
public:
    explicit Random(uint64_t seed = 1) : engine_(seed) {}
    void Seed(uint64_t seed) { engine_.seed(seed); }
    // Uniform in [0, 1), as a single-precision value.
    float Rnd() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine_) ; }
    // Uniform integer in [0, n); 0 when n <= 0.
    int Below(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(engine_); }

private:
    std::mt19937_64 engine_;
};

}  // namespace hovk
