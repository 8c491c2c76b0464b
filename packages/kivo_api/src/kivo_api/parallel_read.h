#pragma once
// Large answers whose "result" is an array of records (10,000 prescribed exercises make some
// 7 MB): one pass over the text finds where each element lies, then the elements are parsed
// and read on several threads at once. What comes out is what reading the whole text gives;
// whenever the text is not of that simple form, or any part of it fails, the reader says so
// and the caller reads the text whole, which reports the failure exactly as before.

#include "kivo_api/json_read.h"
#include "platform/json_limits.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivo::api::json {

// Below this many bytes a body is read whole: the threads would cost more than they save.
inline constexpr std::size_t kParallelReadBytes = 256 * 1024;

struct ResultElements {
    std::vector<std::string_view> elements;  // each element's text, in order
    std::string skeleton;                    // the text with every element replaced by 0
};

// The elements of the "result" array of a text that is a JSON object (leading white space
// allowed) with exactly one member named "result", written without escapes, whose value is an
// array, none of whose top-level keys has an escape, nested at most platform::kMaxJsonDepth.
// Absent otherwise. Only brackets, commas and strings are looked at: the elements and the
// skeleton still have to be parsed to know that the text is valid.
std::optional<ResultElements> findResultElements(std::string_view text);

// Runs work(0) ... work(count - 1), each once, on the global thread pool and the calling
// thread together; returns when all have run. `work` must not throw.
void runInParallel(std::size_t count, const std::function<void(std::size_t)>& work);

// readArray<T> of the body's "result" member, elements read in parallel. Absent when the body
// is not of the form findResultElements reads, is not valid JSON, has more than kMaxListRows
// elements, or any element fails T::fromJson: reading the body whole then gives the error.
template <typename T>
std::optional<std::vector<T>> readResultArrayInParallel(std::string_view body) {
    auto found = findResultElements(body);
    if (!found || found->elements.size() > kMaxListRows) return std::nullopt;
    try {
        const ordered_json skeleton = platform::parseJson(found->skeleton);
        const auto result = skeleton.is_object() ? skeleton.find("result") : skeleton.end();
        if (result == skeleton.end() || !result->is_array() || result->size() != found->elements.size())
            return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const std::size_t count = found->elements.size();
    std::vector<std::optional<T>> read(count);
    runInParallel(count, [&](std::size_t i) {
        try {
            read[i] = T::fromJson(platform::parseJson(found->elements[i]));
        } catch (const std::exception&) {
        }
    });
    std::vector<T> out;
    out.reserve(count);
    for (auto& r : read) {
        if (!r) return std::nullopt;
        out.push_back(std::move(*r));
    }
    return out;
}

}  // namespace kivo::api::json
