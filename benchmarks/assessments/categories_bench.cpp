// (2) The categories building step for catalogues of 100, 1,000 and 10,000 assessments in 10,
//     100 and 1,000 series, against a straightforward per-series filter of the catalogue, both
//     timed in the same iterations (counters: see tools/bench.sh).

#include "assessments_repository/assessments_repository.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

using kivo::api::Assessment;
using kivo::assessments::AssessmentCategory;
using kivo::assessments::AssessmentInfo;

namespace {

struct Input {
    std::vector<Assessment> assessments;
    std::vector<kivo::api::AssessmentCategory> categories;
};

// size assessments spread over size/10 series; ten categories share the series, and one more
// has none (single-assessment entries).
Input makeInput(int size) {
    Input in;
    const int series = size / 10;
    for (int id = 1; id <= size; ++id) {
        Assessment a;
        a.id = id;
        a.label = "Assessment number " + std::to_string(id);
        a.description = "Stand with your feet hip-width apart and lower slowly.";
        a.assessmentThumbnail = "https://cdn.example.org/thumbs/" + std::to_string(id) + ".png";
        a.assessmentVideo = "https://cdn.example.org/videos/" + std::to_string(id) + ".mp4";
        a.assessmentSeriesId = (id * 7919) % series;  // series members spread through the list
        a.cues = {"Keep your back straight", "Breathe out on the way up"};
        for (int v = 0; v < 4; ++v)
            a.availableAssessmentValues.push_back(
                {id * 10 + v, "Answer number " + std::to_string(v), id, std::to_string(v),
                 "https://cdn.example.org/values/" + std::to_string(v) + ".png"});
        a.hasUserData = id % 13 == 0;
        in.assessments.push_back(std::move(a));
    }
    for (int c = 0; c < 10; ++c) {
        kivo::api::AssessmentCategory category{c + 1, "Category " + std::to_string(c), c, {}};
        for (int s = c; s < series; s += 10)
            category.assessmentSeries.push_back(
                {s, "Series " + std::to_string(s), s, "A series", "https://cdn.example.org/s.png"});
        in.categories.push_back(std::move(category));
    }
    in.categories.push_back({99, "Singles", 99, {}});
    return in;
}

// What one writes first: scan the whole catalogue for every series.
std::vector<AssessmentCategory> perSeriesFilter(const std::vector<Assessment>& assessments,
                                                const std::vector<kivo::api::AssessmentCategory>& cats) {
    std::vector<AssessmentCategory> out;
    for (const auto& c : cats) {
        AssessmentCategory category{c.id, c.name, c.order, {}};
        if (c.assessmentSeries.empty()) {
            for (const auto& a : assessments)
                if (!a.assessmentThumbnail.empty())
                    category.assessmentInfos.push_back({a.id, a.label, 0, a.description,
                                                        a.assessmentThumbnail, a.hasUserData,
                                                        std::nullopt, a.id, {}});
        }
        for (const auto& s : c.assessmentSeries) {
            std::vector<Assessment> members;
            std::copy_if(assessments.begin(), assessments.end(), std::back_inserter(members),
                         [&](const Assessment& a) { return a.assessmentSeriesId == s.id; });
            const bool complete = std::any_of(members.begin(), members.end(),
                                              [](const Assessment& a) { return a.hasUserData; });
            category.assessmentInfos.push_back({s.id, s.name, s.order, s.description,
                                                s.thumbnailUrl, complete, s.id, std::nullopt,
                                                std::move(members)});
        }
        out.push_back(std::move(category));
    }
    return out;
}

double secondsOf(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The categories building step against the per-series filter, alternating in each iteration
// so that both see the same machine; also the step handed a const catalogue (it then copies
// each assessment once, like the filter). Times per call in microseconds.
void BM_BuildCategories(benchmark::State& state) {
    const Input in = makeInput(static_cast<int>(state.range(0)));
    double build = 0, fromConst = 0, filter = 0;
    for (auto _ : state) {
        std::vector<Assessment> catalogue = in.assessments;  // the repository hands over its copy
        auto start = std::chrono::steady_clock::now();
        auto out = kivo::assessments::buildAssessmentCategories(std::move(catalogue), in.categories);
        benchmark::DoNotOptimize(out);
        build += secondsOf(start);

        start = std::chrono::steady_clock::now();
        auto fromConstOut = kivo::assessments::buildAssessmentCategories(in.assessments, in.categories);
        benchmark::DoNotOptimize(fromConstOut);
        fromConst += secondsOf(start);

        start = std::chrono::steady_clock::now();
        auto filtered = perSeriesFilter(in.assessments, in.categories);
        benchmark::DoNotOptimize(filtered);
        const double f = secondsOf(start);
        filter += f;
        state.SetIterationTime(f);
    }
    const double n = static_cast<double>(state.iterations()) / 1e6;
    state.counters["categories_us"] = build / n;
    state.counters["categories_ref_us"] = filter / n;
    state.counters["categories_ratio"] = filter > 0 ? build / filter : 0;
    state.counters["categories_order"] = 1;
    state.counters["categories_from_const_us"] = fromConst / n;
    state.counters["categories_from_const_ref_us"] = filter / n;
    state.counters["categories_from_const_ratio"] = filter > 0 ? fromConst / filter : 0;
    state.counters["categories_from_const_order"] = 2;
    state.SetLabel("reference: a per-series filter of the catalogue");
}
BENCHMARK(BM_BuildCategories)
    ->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
