// What a request costs, as a multiple of the least that it could: one memcpy of the record.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/hilog.h"
#include "pq_setting.h"

// Silences the log.
int HiLogPrintDictNew(int /*type*/, int /*level*/, unsigned int /*domain*/, const char* /*tag*/,
                      std::uint32_t /*library_id*/, std::uint32_t /*format_offset*/, const char* /*format*/,
                      ...) {
    return 0;
}

namespace {

/// The mean over a short batch, after a first call that warms the caches.
template <typename Work>
double seconds_for(const Work& work) {
    constexpr int kBatch = 10;
    work();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBatch; ++i) {
        work();
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kBatch;
}

/// Times `request` and the memcpy by turns, so that the machine's noise hits both, and reports the median of
/// their ratios as "x_memcpy".
template <typename Request>
void compare_with_memcpy(benchmark::State& state, const Request& request) {
    const std::vector<char> source(static_cast<std::size_t>(getPqSettingSize()), 1);
    std::vector<char> record(source.size());
    benchmark::DoNotOptimize(record.data());
    if (request(record.data()) != 0) return state.SkipWithError("the request failed");

    std::vector<double> ratios;
    while (state.KeepRunning()) {
        const double floor = seconds_for([&] { std::memcpy(record.data(), source.data(), source.size()); });
        const double seconds = seconds_for([&] { request(record.data()); });
        state.SetIterationTime(seconds);
        ratios.push_back(seconds / floor);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["x_memcpy"] = ratios[ratios.size() / 2];
}

void whole_record(benchmark::State& state, const char* uc) {
    compare_with_memcpy(state, [&](char* buffer) {
        char pqsetting[PQ_SETTING_STRING_SIZE];
        return getPqSetting(uc, pqsetting, "m030", reinterpret_cast<lumetra_params*>(buffer),
                            getPqSettingSize());
    });
}

void awb_block(benchmark::State& state, const char* uc) {
    const std::string name = "awbAlgo";
    const unsigned int size = getAlgoPqSize(nullptr, nullptr, nullptr, name);
    compare_with_memcpy(state, [&](char* buffer) {
        char pqsetting[PQ_SETTING_STRING_SIZE];
        return getAlgoPqSetting(uc, pqsetting, "m030", buffer, size, name);
    });
}

void configure(benchmark::internal::Benchmark* benchmark) {
    benchmark->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);
}

// The use case of each branch that copies the most bytes.
constexpr const char* kCapture = "capture_stagger2exp_xportrait_smoothportrait_airawzoomface";
constexpr const char* kPreview = "preview_stagger2exp_xportrait_smoothportrait";
constexpr const char* kVideo = "video_standardvideo_stagger2exp_vividportrait";

BENCHMARK_CAPTURE(whole_record, capture, kCapture)->Apply(configure);
BENCHMARK_CAPTURE(whole_record, preview, kPreview)->Apply(configure);
BENCHMARK_CAPTURE(whole_record, video, kVideo)->Apply(configure);
BENCHMARK_CAPTURE(awb_block, capture, kCapture)->Apply(configure);

}  // namespace
