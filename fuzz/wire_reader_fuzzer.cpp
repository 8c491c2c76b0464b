// One wire reader under libFuzzer (the build names it: KIVO_FUZZ_RECORD, KIVO_FUZZ_HEADER,
// KIVO_FUZZ_ENVELOPE). The input is a response body. It must be read as its resource reads
// it or refused with the ordinary error; whatever is read must survive its writer.
#include KIVO_FUZZ_HEADER

#include "kivo_api/envelope_client.h"
#include "kivo_api/response.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Record = KIVO_FUZZ_RECORD;
using kivo::api::ordered_json;

void roundTrip(const Record& record) {
    const ordered_json written = record.toJson();
    const Record again = Record::fromJson(written);
    if (!(again == record)) {
        std::fprintf(stderr, "round trip changed the record: %s\n", written.dump().c_str());
        std::abort();
    }
}

void readPayload(const ordered_json& payload) {
    if (payload.is_array()) {
        for (const Record& r : kivo::api::json::readArray<Record>(payload)) roundTrip(r);
    } else {
        roundTrip(Record::fromJson(payload));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kivo::api::HttpResponse response;
    response.statusCode = 200;
    response.body.assign(reinterpret_cast<const char*>(data), size);
    try {
        if (KIVO_FUZZ_ENVELOPE) {
            readPayload(kivo::api::envelopeResult(response.body, "Error fuzz"));
        } else {
            kivo::api::readResult("GET /fuzz", response, [](const ordered_json& result) {
                readPayload(result);
                return 0;
            });
        }
    } catch (const kivo::api::ApiClientError&) {
    } catch (const kivo::api::Exception&) {
    } catch (const kivo::api::JsonReadError&) {
    }
    return 0;
}
