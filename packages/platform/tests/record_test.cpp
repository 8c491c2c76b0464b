#include "platform/record.h"

#include <gtest/gtest.h>

namespace rt {
enum class Kind { alpha, beta };
BOOST_DESCRIBE_ENUM(Kind, alpha, beta)

struct Inner {
    KIVO_RECORD(Inner)
    int x = 0;
    bool operator==(const Inner&) const = default;
};
BOOST_DESCRIBE_STRUCT(Inner, (), (x))

struct Outer {
    KIVO_RECORD(Outer)
    std::string name;
    std::optional<int> id;
    std::vector<Inner> items;
    Kind kind = Kind::alpha;
    double ratio = 0;
    kivo::platform::ordered_json extra;
    bool operator==(const Outer&) const = default;
};
BOOST_DESCRIBE_STRUCT(Outer, (), (name, id, items, kind, ratio, extra))
}  // namespace rt

using kivo::platform::hashValue;
using kivo::platform::toText;
using kivo::platform::toVariant;

TEST(Record, TextFormListsFieldsInOrder) {
    rt::Outer o{"a", std::nullopt, {{1}, {2}}, rt::Kind::beta, 12, {{"k", 1}}};
    EXPECT_EQ(toText(o),
              "Outer(name: a, id: null, items: [Inner(x: 1), Inner(x: 2)], kind: beta, "
              "ratio: 12.0, extra: {\"k\":1})");
}

TEST(Record, HashFollowsValue) {
    rt::Outer a{"a", 3, {{1}}, rt::Kind::alpha, 0.5, nullptr};
    rt::Outer b = a;
    EXPECT_EQ(hashValue(a), hashValue(b));
    b.items[0].x = 2;
    EXPECT_NE(hashValue(a), hashValue(b));
}

TEST(Record, VariantUsesFieldNamesAndUndefinedForAbsent) {
    rt::Outer o{"a", std::nullopt, {{7}}, rt::Kind::beta, 1.5, {{"k", {1, 2}}}};
    const QVariantMap m = toVariant(o).toMap();
    EXPECT_EQ(m.value("name").toString(), "a");
    EXPECT_FALSE(m.value("id").isValid());
    EXPECT_EQ(m.value("items").toList().at(0).toMap().value("x").toInt(), 7);
    EXPECT_EQ(m.value("kind").toString(), "beta");
    EXPECT_EQ(m.value("extra").toMap().value("k").toList().size(), 2);
}
