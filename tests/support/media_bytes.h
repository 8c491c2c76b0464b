#pragma once
// Bodies for the cache's tests: any bytes, made to begin as an MP4 does (an ISO BMFF "ftyp"
// box), since the cache commits only what its first bytes show to be media.

#include <string>

namespace kivo::test {

inline std::string asMedia(std::string body) {
    static const std::string header("\0\0\0\x10" "ftypisom\0\0\0\0", 16);
    body.replace(0, std::min(body.size(), header.size()), header);
    return body;
}

}  // namespace kivo::test
