// engine_bench: prints "name ours_ms peer_ms ratio [peer operation]" for
// every registered operation, each time the best of BENCH_RUNS runs (3 unless
// set). Optional argument: a substring that selects operations.
#include "bench/engine_bench/Bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace bench {

std::vector<Operation> &operations()
{
    static std::vector<Operation> ops;
    return ops;
}

double timeMs(const std::function<void()> &f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

} // namespace bench

int main(int argc, char **argv)
{
    Magick::InitializeMagick(argv[0]);
    MagickCore::SetMagickResourceLimit(MagickCore::ThreadResource, 1);
    bench::Fixture fx;
    if (const char *w = std::getenv("BENCH_WIDTH"))
        fx.width = std::atoi(w);
    if (const char *h = std::getenv("BENCH_HEIGHT"))
        fx.height = std::atoi(h);
    fx.bgrx.resize(size_t(fx.width) * fx.height * 4);
    // A smooth gradient with some texture, so colour reductions have work to do.
    uint32_t seed = 12345;
    for (int y = 0; y < fx.height; ++y)
        for (int x = 0; x < fx.width; ++x) {
            seed = seed * 1103515245u + 12345u;
            uint8_t *p = &fx.bgrx[(size_t(y) * fx.width + x) * 4];
            p[0] = uint8_t((x * 255) / fx.width);
            p[1] = uint8_t((y * 255) / fx.height);
            p[2] = uint8_t(((x + y) & 0xFF) ^ ((seed >> 24) & 0x1F));
            p[3] = 0;
        }
    fx.magick.read(fx.width, fx.height, "BGRP", Magick::CharPixel, fx.bgrx.data());
    fx.magick.type(Magick::TrueColorType);
    fx.magick.matte(false);
    fx.tempDir = (std::filesystem::temp_directory_path() / ("engine_bench." + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(fx.tempDir);

    const char *filter = argc > 1 ? argv[1] : nullptr;
    const int runs = std::max(1, std::getenv("BENCH_RUNS") ? std::atoi(std::getenv("BENCH_RUNS")) : 3);
    std::printf("# %dx%d, peer: ImageMagick on one thread\n", fx.width, fx.height);
    for (bench::Operation &op : bench::operations()) {
        if (filter && op.name.find(filter) == std::string::npos)
            continue;
        // The best of several runs a side, taken in turns, so that a moment
        // of load on a shared machine does not decide the ratio.
        double ours = 1e300, peer = 1e300;
        for (int run = 0; run < runs; ++run) {
            ours = std::min(ours, op.ours(fx));
            peer = std::min(peer, op.peer(fx));
        }
        std::printf("%s %.1f %.1f %.3f %s\n", op.name.c_str(), ours, peer, peer > 0 ? ours / peer : 0.0,
                    op.peerName.c_str());
        std::fflush(stdout);
    }
    std::filesystem::remove_all(fx.tempDir);
    return 0;
}
