// Reading a body's "result" array element by element on several threads gives what reading
// the body whole gives, or nothing (and the caller reads it whole): never other records, and
// never records where the whole read fails.

#include "kivo_api/parallel_read.h"
#include "kivo_api/response.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <vector>

using namespace kivo::api;

namespace {

struct Row {
    std::int64_t id = 0;
    std::string name{};
    static Row fromJson(const ordered_json& j) { return Row{json::readInt(j, "id"), json::readString(j, "name")}; }
    bool operator==(const Row&) const = default;
};

void PrintTo(const Row& r, std::ostream* os) { *os << "{" << r.id << ", " << r.name << "}"; }

// The whole read, as the endpoints did it before: absent when it fails.
std::optional<std::vector<Row>> wholeRead(const std::string& body) {
    try {
        const ordered_json parsed = json::parse(body);
        json::requireObject(parsed);
        const auto result = parsed.find("result");
        if (result == parsed.end()) return std::nullopt;
        return json::readArray<Row>(*result);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The property every body must have; returns whether the parallel reader read it.
bool sameAsWhole(const std::string& body) {
    const auto whole = wholeRead(body);
    const auto parallel = json::readResultArrayInParallel<Row>(body);
    if (parallel) {
        EXPECT_TRUE(whole) << "read a body the whole read refuses: " << body.substr(0, 300);
        if (whole) {
            EXPECT_EQ(*parallel, *whole) << body.substr(0, 300);
        }
    }
    return parallel.has_value();
}

struct Case {
    const char* name;
    std::string body;
    bool parallel;  // read by the parallel reader (else left to the whole read)
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string deep(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

const Case kCases[] = {
    {"Plain", R"({"success":true,"result":[{"id":1,"name":"a"},{"id":2,"name":"b"}],"error_message":null})", true},
    {"SpacesEverywhere", " \r\n{ \"result\" \t: [ {\"id\" : 1 , \"name\" : \"a\" } ,\n {\"id\":2,\"name\":\"b\"} ] } \n", true},
    {"StringsWithBracketsQuotesAndBackslashes",
     R"({"result":[{"id":1,"name":"a,]}[{\"\\"},{"id":2,"name":"\\"},{"id":3,"name":"\"result\":["}]})", true},
    {"UnicodeEscapesAndUtf8", R"({"result":[{"id":1,"name":"\u00e9t\u00E9 \ud83d\ude00 Ärm"}]})", true},
    {"OtherMembersHoldResultKeysOfTheirOwn",
     R"({"meta":{"result":[1,2],"x":[{"result":{}}]},"result":[{"id":7,"name":"r"}],"more":"result"})", true},
    {"ResultValueOfAnotherKey", R"({"a":"result","result":[{"id":1,"name":"a"}]})", true},
    {"Empty", R"({"result":[]})", true},
    {"EmptyWithSpace", R"({"result":[ ]})", true},
    {"ElementsOtherThanObjects", R"({"result":[1,"two",null]})", false},
    {"DuplicateResultKeys", R"({"result":[{"id":1,"name":"a"}],"result":[{"id":2,"name":"b"}]})", false},
    {"EscapedKey", R"({"res\u0075lt":[{"id":1,"name":"a"}]})", false},
    {"EscapedOtherKey", R"({"a\"b":1,"result":[{"id":1,"name":"a"}]})", false},
    {"ResultNotAnArray", R"({"result":{"id":1,"name":"a"}})", false},
    {"ResultNested", R"({"data":{"result":[{"id":1,"name":"a"}]}})", false},
    {"NotAnObject", R"([{"result":[]}])", false},
    {"ByteOrderMark", "\xEF\xBB\xBF{\"result\":[{\"id\":1,\"name\":\"a\"}]}", false},
    {"TrailingComma", R"({"result":[{"id":1,"name":"a"},]})", false},
    {"LeadingComma", R"({"result":[,{"id":1,"name":"a"}]})", false},
    {"DoubleComma", R"({"result":[{"id":1,"name":"a"},,{"id":2,"name":"b"}]})", false},
    {"MissingComma", R"({"result":[{"id":1,"name":"a"} {"id":2,"name":"b"}]})", false},
    {"TrailingGarbage", R"({"result":[{"id":1,"name":"a"}]}x)", false},
    {"SecondDocument", R"({"result":[]}{"result":[]})", false},
    {"Unclosed", R"({"result":[{"id":1,"name":"a"}])", false},
    {"UnclosedArray", R"({"result":[{"id":1,"name":"a"})", false},
    {"UnterminatedString", R"({"result":[{"id":1,"name":"a}]})", false},
    {"BadEscape", R"({"result":[{"id":1,"name":"\x"}]})", false},
    {"RawControlCharacter", "{\"result\":[{\"id\":1,\"name\":\"a\tb\"}]}", false},
    {"BadUtf8", "{\"result\":[{\"id\":1,\"name\":\"\xC3\x28\"}]}", false},
    {"MissingKeyInOneElement", R"({"result":[{"id":1,"name":"a"},{"name":"b"}]})", false},
    {"WrongTypeInOneElement", R"({"result":[{"id":1,"name":"a"},{"id":"2","name":"b"}]})", false},
    {"NumberOutOfRange", R"({"result":[{"id":1,"name":"a","x":1e999}]})", false},
    {"BrokenOutsideTheArray", R"({"result":[{"id":1,"name":"a"}] "x":2})", false},
    {"MismatchedBracket", R"({"result":[{"id":1,"name":"a"}}})", false},
    {"DeepInsideAnElement", "{\"result\":[" + deep(255) + "]}", false},
    {"DeepOutsideTheArray", "{\"x\":" + deep(300) + ",\"result\":[]}", false},
};

class ParallelRead : public testing::TestWithParam<Case> {};

TEST_P(ParallelRead, GivesTheWholeReadsRecordsOrLeavesTheBodyToIt) {
    EXPECT_EQ(sameAsWhole(GetParam().body), GetParam().parallel);
}

INSTANTIATE_TEST_SUITE_P(Bodies, ParallelRead, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParallelRead, FindsEachElementsTextAndTheSkeletonAroundThem) {
    const auto found = json::findResultElements(R"({"a":[1], "result" : [ {"x":"]"} , 2 ,"s" ], "b":{}})");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->elements, (std::vector<std::string_view>{R"({"x":"]"})", "2", R"("s")"}));
    EXPECT_EQ(found->skeleton, R"({"a":[1], "result" : [ 0 , 0 ,0 ], "b":{}})");
}

TEST(ParallelRead, MoreElementsThanAnyListMayHaveAreLeftToTheWholeRead) {
    std::string body = R"({"result":[)";
    for (std::size_t i = 0; i <= json::kMaxListRows; ++i) body += (i ? ",{" : "{") + std::string(R"("id":1,"name":"a"})");
    body += "]}";
    EXPECT_FALSE(json::readResultArrayInParallel<Row>(body));
    EXPECT_FALSE(wholeRead(body));
}

// Bodies made by breaking a valid one at random: deleting, doubling or inserting the
// characters a scanner of brackets and strings could be misled by.
TEST(ParallelRead, RandomlyBrokenBodiesNeverReadOtherwiseThanWhole) {
    const std::string valid =
        R"({"success":true,"meta":{"result":["]"]},"result":[{"id":1,"name":"a\"]"},{"id":2,"name":"b\\"},)"
        R"({"id":3,"name":"c","more":[{"k":[1,2,{"z":"}"}]}]}],"error_message":null})";
    ASSERT_TRUE(sameAsWhole(valid));
    const std::string tokens[] = {"\"", "\\", "[", "]", "{", "}", ",", ":", " ", "0", "\"result\":[", "x"};
    std::mt19937 random(20270102);
    int readInParallel = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string body = valid;
        const int edits = 1 + int(random() % 3);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = random() % body.size();
            switch (random() % 3) {
                case 0: body.erase(at, 1); break;
                case 1: body.insert(at, 1, body[at]); break;
                default: body.insert(at, tokens[random() % std::size(tokens)]); break;
            }
        }
        if (sameAsWhole(body)) ++readInParallel;
        if (HasFailure()) return;
    }
    EXPECT_GT(readInParallel, 0);  // some edits keep the body valid (a space, a doubled digit)
}

TEST(ParallelRead, RunsEveryItemOnceWhateverTheCount) {
    for (std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(3), std::size_t(1000)}) {
        std::vector<std::atomic<int>> runs(count);
        json::runInParallel(count, [&](std::size_t i) { runs[i].fetch_add(1); });
        for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << "item " << i << " of " << count;
    }
}

// Through the endpoints' reader: a large body gives the records of the whole read, and a large
// body with one bad element the same error text as before.
TEST(ParallelRead, LargeBodiesReadAsBeforeAndFailWithTheSameError) {
    std::string body = R"({"success":true,"result":[)";
    std::vector<Row> expected;
    for (int i = 0; body.size() < 2 * json::kParallelReadBytes; ++i) {
        const std::string name = "Row " + std::to_string(i) + " \\\"quoted\\\" [" + std::string(40, 'x') + "]";
        body += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(i) + R"(,"name":")" + name + R"("})";
        expected.push_back({i, "Row " + std::to_string(i) + " \"quoted\" [" + std::string(40, 'x') + "]"});
    }
    ASSERT_TRUE(json::readResultArrayInParallel<Row>(body + "]}"));
    const HttpResponse good{.statusCode = 200, .headers = {}, .body = body + "]}"};
    EXPECT_EQ(readResultArray<Row>("GET /rows", good), expected);

    const HttpResponse bad{.statusCode = 200, .headers = {}, .body = body + R"(,{"id":"x","name":"y"}]})"};
    std::string error;
    try {
        readResultArray<Row>("GET /rows", bad);
    } catch (const ApiClientError& e) {
        error = e.what();
    }
    EXPECT_EQ(error, invalidResponseError("GET /rows", bad).what());
}

}  // namespace
