#include "kivo_api/parallel_read.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

namespace kivo::api::json {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Index just past the string whose opening quote is at `open`; npos when it never closes.
std::size_t pastString(std::string_view text, std::size_t open) {
    std::size_t at = open + 1;
    for (;;) {
        const void* quote = std::memchr(text.data() + at, '"', text.size() - at);
        if (!quote) return std::string_view::npos;
        const std::size_t q = static_cast<const char*>(quote) - text.data();
        std::size_t backslashes = 0;
        while (q - backslashes > open + 1 && text[q - backslashes - 1] == '\\') ++backslashes;
        if (backslashes % 2 == 0) return q + 1;
        at = q + 1;
    }
}

}  // namespace

std::optional<ResultElements> findResultElements(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    if (i == text.size() || text[i] != '{') return std::nullopt;

    ResultElements out;
    std::size_t depth = 0;
    bool expectKey = false;       // at depth 1, the next string is a key
    bool resultFound = false;
    bool inResult = false;        // inside the result array (its elements at depth 2)
    std::size_t elementStart = std::string_view::npos;
    std::size_t elementEnd = 0;   // just past the last character of the element so far
    std::size_t copied = 0;       // text up to here is in the skeleton
    auto endElement = [&]() -> bool {
        if (elementStart == std::string_view::npos) return false;
        out.elements.push_back(text.substr(elementStart, elementEnd - elementStart));
        out.skeleton.append(text.substr(copied, elementStart - copied)).append("0");
        copied = elementEnd;
        elementStart = std::string_view::npos;
        return true;
    };

    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (isSpace(c)) continue;
        const bool element = inResult && depth >= 2;
        if (element && depth == 2 && c != ',' && c != ']' && elementStart == std::string_view::npos)
            elementStart = i;
        switch (c) {
            case '"': {
                const std::size_t end = pastString(text, i);
                if (end == std::string_view::npos) return std::nullopt;
                if (depth == 1 && expectKey) {
                    const std::string_view key = text.substr(i + 1, end - i - 2);
                    if (key.find('\\') != std::string_view::npos) return std::nullopt;
                    expectKey = false;
                    if (key == "result") {
                        if (resultFound) return std::nullopt;
                        resultFound = true;
                        std::size_t j = end;
                        while (j < text.size() && isSpace(text[j])) ++j;
                        if (j == text.size() || text[j] != ':') return std::nullopt;
                        ++j;
                        while (j < text.size() && isSpace(text[j])) ++j;
                        if (j == text.size() || text[j] != '[') return std::nullopt;
                        inResult = true;
                        depth = 2;
                        i = j;
                        continue;
                    }
                }
                i = end - 1;
                if (element) elementEnd = end;
                continue;
            }
            case '{':
            case '[':
                if (++depth > platform::kMaxJsonDepth) return std::nullopt;
                if (depth == 1) expectKey = true;
                break;
            case '}':
            case ']':
                if (depth == 0) return std::nullopt;
                if (inResult && depth == 2) {
                    if (c != ']') return std::nullopt;
                    // "[]" has no element; "[1,]" has an empty one.
                    if (!endElement() && !out.elements.empty()) return std::nullopt;
                    inResult = false;
                }
                --depth;
                break;
            case ',':
                if (depth == 1) expectKey = true;
                if (inResult && depth == 2 && !endElement()) return std::nullopt;
                break;
            default: break;
        }
        if (element && (depth >= 2 || c != ']')) elementEnd = i + 1;
    }
    if (!resultFound || inResult) return std::nullopt;
    out.skeleton.append(text.substr(copied));
    return out;
}

void runInParallel(std::size_t count, const std::function<void(std::size_t)>& work) {
    if (count == 0) return;
    struct Shared {
        std::function<void(std::size_t)> work;
        std::size_t count = 0;
        std::atomic<std::size_t> next{0};
        std::size_t done = 0;
        std::mutex mutex;
        std::condition_variable allDone;
    };
    auto shared = std::make_shared<Shared>();
    shared->work = work;
    shared->count = count;
    // Each taker runs items until none is left; a helper that starts late finds none and
    // touches nothing of the caller's.
    auto take = [shared] {
        for (;;) {
            const std::size_t item = shared->next.fetch_add(1);
            if (item >= shared->count) return;
            shared->work(item);
            std::lock_guard lock(shared->mutex);
            if (++shared->done == shared->count) shared->allDone.notify_all();
        }
    };
    const std::size_t helpers =
        std::min<std::size_t>(count, static_cast<std::size_t>(std::max(1, QThread::idealThreadCount()))) - 1;
    for (std::size_t h = 0; h < helpers; ++h) QThreadPool::globalInstance()->start(take);
    take();
    std::unique_lock lock(shared->mutex);
    shared->allDone.wait(lock, [&] { return shared->done == shared->count; });
}

}  // namespace kivo::api::json
