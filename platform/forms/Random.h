#pragma once
#include <cstddef>
#include <functional>

// The one program-wide source of random floats in [0, 1). It starts from a
// fixed seed (the programs never reseed it); tests may replace it.
namespace forms {

float Rnd();
// The next n values of Rnd() at once, in order.
void Rnd(float *out, size_t n);
// Replace the source; an empty function restores the built-in generator
// at its fixed starting seed.
void setRandomSource(std::function<float()> source);

} // namespace forms
