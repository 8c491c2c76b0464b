#pragma once
// Names for the cases of a parametrised suite, so that a failure names its case:
//
//   INSTANTIATE_TEST_SUITE_P(Table, FromHex, ::testing::Values(...),
//                            kivo::test::namedBy([](const HexCase& c) { return c.text; }));
//
// gives FromHex.GivesTheColour/_3E66B9_0 (letters and digits kept, every other run of
// characters one '_', at most 40 of them; the case's index keeps names unique). Pair it with
// a PrintTo(const Case&, std::ostream*) beside the case type, which the failure prints.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace kivo::test {

inline std::string caseName(std::string_view text, std::size_t index) {
    std::string out;
    bool gap = false;
    for (const char ch : text) {
        if (out.size() >= 40) break;
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80 && std::isalnum(c)) {
            if (gap) out += '_';
            gap = false;
            out += static_cast<char>(c);
        } else {
            gap = true;
        }
    }
    if (!out.empty()) out += '_';
    return out + std::to_string(index);
}

// A name generator from a function of the case that describes it.
template <class Describe>
auto namedBy(Describe describe) {
    return [describe](const auto& info) { return caseName(std::string_view(describe(info.param)), info.index); };
}

}  // namespace kivo::test
