#pragma once
// Operations of engine_bench. Each operation times our code and the peer
// (ImageMagick, one thread) on the same generated picture in one run.
#include <Magick++.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// The generated picture: width x height, BGRX bytes, rows top-down, and the
// same picture as a Magick image.
struct Fixture {
    int width = 6000;
    int height = 4000;
    std::vector<uint8_t> bgrx;
    Magick::Image magick;
    std::string tempDir; // for operations whose work is writing a file
};

struct Operation {
    std::string name;
    // Each returns the milliseconds its work took (setup excluded).
    std::function<double(Fixture &)> ours;
    std::function<double(Fixture &)> peer;
    // The peer's operation, printed beside the times ("" for the obvious one).
    std::string peerName = {};
};

std::vector<Operation> &operations();

struct Register {
    explicit Register(Operation op) { operations().push_back(std::move(op)); }
};

// Milliseconds taken by f().
double timeMs(const std::function<void()> &f);

} // namespace bench
