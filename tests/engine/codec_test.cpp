#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "korvi_codec.h"

using namespace korvi::codec;

namespace {

Value roundTrip(const Value& v) {
  const Bytes bytes = encode(v);
  const auto decoded = decode(bytes.data(), bytes.size());
  EXPECT_TRUE(decoded.has_value());
  return decoded.value_or(Value("decode failed"));
}

}  // namespace

TEST(Codec, EveryValueTypeRoundTrips) {
  const Value values[] = {
      Value(),
      Value(false),
      Value(true),
      Value(0),
      Value(int64_t{-1}),
      Value(std::numeric_limits<int64_t>::min()),
      Value(std::numeric_limits<int64_t>::max()),
      Value(0.0),
      Value(-2.5e300),
      Value(std::numeric_limits<double>::infinity()),
      Value(""),
      Value("Wiederhole bis \xe2\x80\xa6\nzweite Zeile"),
      Value(std::string("a\0b", 3)),
      Value(std::string(300, 'x')),  // a size of two varint bytes
      Value(List{}),
      Value(List{nullptr, 1, 2.0, "drei", List{true}}),
      Value(Map{}),
      Value(Map{{"fileName", "C:/Bilder/a.png"}, {"", Map{{"tief", List{Map{}}}}}}),
  };
  for (const Value& v : values) EXPECT_EQ(roundTrip(v), v);

  // A NaN keeps its bits, though it compares unequal.
  const Value nan = roundTrip(Value(std::nan("")));
  ASSERT_NE(nan.get<double>(), nullptr);
  EXPECT_TRUE(std::isnan(*nan.get<double>()));
}

TEST(Codec, TypesStayApart) {
  // An integer is no double and a string is no list, whatever they look like.
  EXPECT_TRUE(roundTrip(Value(1)).is<int64_t>());
  EXPECT_TRUE(roundTrip(Value(1.0)).is<double>());
  EXPECT_NE(Value(1), Value(1.0));
  EXPECT_NE(Value(""), Value(List{}));
  EXPECT_NE(Value(false), Value());
  EXPECT_EQ(Value(Map{{"k", 1}}).find("k")->get<int64_t>() != nullptr, true);
  EXPECT_EQ(Value(List{}).find("k"), nullptr);
}

TEST(Codec, MethodCallAndRepliesRoundTrip) {
  const MethodCall call{"writeImage", Map{{"fileName", "/a b/ä.png"}}};
  const Bytes bytes = encodeMethodCall(call);
  const auto decoded = decodeMethodCall(bytes.data(), bytes.size());
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->method, call.method);
  EXPECT_EQ(decoded->argument, call.argument);

  const Bytes ok = encodeSuccess(List{1, "x"});
  const auto success = decodeReply(ok.data(), ok.size());
  ASSERT_TRUE(success);
  EXPECT_FALSE(success->isError());
  EXPECT_EQ(success->result, Value(List{1, "x"}));

  const Bytes failed = encodeError("unreadable_file", "cannot read", Map{{"path", "/x"}});
  const auto error = decodeReply(failed.data(), failed.size());
  ASSERT_TRUE(error && error->isError());
  EXPECT_EQ(error->error->code, "unreadable_file");
  EXPECT_EQ(error->error->message, "cannot read");
  EXPECT_EQ(error->error->details, Value(Map{{"path", "/x"}}));
  EXPECT_EQ(encodeReply(*error), failed);
  EXPECT_EQ(encodeReply(*success), ok);
}

TEST(Codec, MalformedInputIsRefused) {
  const Bytes good = encode(Value(Map{{"a", List{1, "xy", 2.0}}}));
  // Every proper prefix is truncated input.
  for (size_t n = 0; n < good.size(); ++n)
    EXPECT_FALSE(decode(good.data(), n)) << "prefix " << n;
  Bytes trailing = good;
  trailing.push_back(0);
  EXPECT_FALSE(decode(trailing.data(), trailing.size()));

  const Bytes bad[] = {
      {42},                                      // unknown tag
      {6, 0xff, 0xff, 0xff, 0xff, 0x0f},         // a list count far beyond the input
      {5, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01},  // varint too long
      {7, 1, 1, 'k'},                            // map entry without its value
  };
  for (const Bytes& b : bad) EXPECT_FALSE(decode(b.data(), b.size()));
  EXPECT_FALSE(decode(nullptr, 0));

  // Nesting deeper than the codec allows cannot exhaust the stack.
  Bytes deep(100000, 6);
  for (size_t i = 1; i < deep.size(); i += 2) deep[i] = 1;
  EXPECT_FALSE(decode(deep.data(), deep.size()));

  // A call needs a string method; a reply a known kind and a string code.
  const Bytes notACall = encode(Value(List{}));
  EXPECT_FALSE(decodeMethodCall(notACall.data(), notACall.size()));
  const Bytes unknownKind{2, 0};
  EXPECT_FALSE(decodeReply(unknownKind.data(), unknownKind.size()));
  Bytes badError{1};
  const Bytes number = encode(Value(3));
  badError.insert(badError.end(), number.begin(), number.end());
  EXPECT_FALSE(decodeReply(badError.data(), badError.size()));
}
