// The binary codec of our method channels, header-only so that the module and
// the plug-ins use it without linking anything.
//
// Wire form of a value: one tag byte, then
//   null, false, true  nothing
//   int64, double      8 bytes, little endian (the double as its IEEE-754 bits)
//   string             size (varint), UTF-8 bytes
//   list               count (varint), the values
//   map                count (varint), then per entry a key (size, UTF-8) and a value
// A method call is the method name (a string value) followed by its argument.
// A reply is 0 followed by the result, or 1 followed by code, message (string
// values) and details.
#ifndef KORVI_CODEC_H_
#define KORVI_CODEC_H_

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace korvi::codec {

class Value;
using List = std::vector<Value>;
using Map = std::map<std::string, Value>;
using Bytes = std::vector<uint8_t>;

class Value {
 public:
  using Storage = std::variant<std::monostate, bool, int64_t, double, std::string, List, Map>;

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : data_(b) {}
  template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
  Value(T i) : data_(static_cast<int64_t>(i)) {}
  Value(double d) : data_(d) {}
  Value(const char* s) : data_(std::string(s)) {}
  Value(std::string s) : data_(std::move(s)) {}
  Value(List l) : data_(std::move(l)) {}
  Value(Map m) : data_(std::move(m)) {}

  bool isNull() const { return std::holds_alternative<std::monostate>(data_); }
  template <typename T>
  bool is() const { return std::holds_alternative<T>(data_); }
  // The held T, or nullptr when the value holds another type.
  template <typename T>
  const T* get() const { return std::get_if<T>(&data_); }

  // The map entry under key, or nullptr when this is no map or has no such key.
  const Value* find(const std::string& key) const {
    const Map* m = get<Map>();
    if (!m) return nullptr;
    auto it = m->find(key);
    return it == m->end() ? nullptr : &it->second;
  }

  const Storage& storage() const { return data_; }
  friend bool operator==(const Value& a, const Value& b) { return a.data_ == b.data_; }

 private:
  Storage data_;
};

struct MethodCall {
  std::string method;
  Value argument;
};

struct MethodError {
  std::string code;
  std::string message;
  Value details;
};

// A reply: a result, or an error when `error` is set.
struct MethodReply {
  Value result;
  std::optional<MethodError> error;
  bool isError() const { return error.has_value(); }
};

namespace detail {

enum Tag : uint8_t { kNull, kFalse, kTrue, kInt, kDouble, kString, kList, kMap };
// Deeper nesting is refused, so hostile input cannot exhaust the stack.
constexpr int kMaxDepth = 128;

inline void putSize(Bytes& out, uint64_t n) {
  while (n >= 0x80) {
    out.push_back(static_cast<uint8_t>(n | 0x80));
    n >>= 7;
  }
  out.push_back(static_cast<uint8_t>(n));
}

inline void putU64(Bytes& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void putText(Bytes& out, const std::string& s) {
  putSize(out, s.size());
  out.insert(out.end(), s.begin(), s.end());
}

inline void put(Bytes& out, const Value& v) {
  std::visit(
      [&out](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          out.push_back(kNull);
        } else if constexpr (std::is_same_v<T, bool>) {
          out.push_back(x ? kTrue : kFalse);
        } else if constexpr (std::is_same_v<T, int64_t>) {
          out.push_back(kInt);
          putU64(out, static_cast<uint64_t>(x));
        } else if constexpr (std::is_same_v<T, double>) {
          uint64_t bits;
          std::memcpy(&bits, &x, sizeof bits);
          out.push_back(kDouble);
          putU64(out, bits);
        } else if constexpr (std::is_same_v<T, std::string>) {
          out.push_back(kString);
          putText(out, x);
        } else if constexpr (std::is_same_v<T, List>) {
          out.push_back(kList);
          putSize(out, x.size());
          for (const Value& item : x) put(out, item);
        } else {
          out.push_back(kMap);
          putSize(out, x.size());
          for (const auto& [key, item] : x) {
            putText(out, key);
            put(out, item);
          }
        }
      },
      v.storage());
}

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : p_(data), end_(data ? data + size : data) {}
  bool atEnd() const { return p_ == end_; }

  bool byte(uint8_t& b) {
    if (p_ == end_) return false;
    b = *p_++;
    return true;
  }

  bool size(uint64_t& n) {
    n = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t b;
      if (!byte(b)) return false;
      n |= static_cast<uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return true;
    }
    return false;
  }

  bool u64(uint64_t& v) {
    if (remaining() < 8) return false;
    v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(p_[i]) << (8 * i);
    p_ += 8;
    return true;
  }

  bool text(std::string& s) {
    uint64_t n;
    if (!size(n) || n > remaining()) return false;
    s.assign(reinterpret_cast<const char*>(p_), static_cast<size_t>(n));
    p_ += n;
    return true;
  }

  bool value(Value& v, int depth = 0) {
    uint8_t tag;
    if (depth > kMaxDepth || !byte(tag)) return false;
    switch (tag) {
      case kNull: v = Value(); return true;
      case kFalse: v = Value(false); return true;
      case kTrue: v = Value(true); return true;
      case kInt: {
        uint64_t u;
        if (!u64(u)) return false;
        v = Value(static_cast<int64_t>(u));
        return true;
      }
      case kDouble: {
        uint64_t u;
        if (!u64(u)) return false;
        double d;
        std::memcpy(&d, &u, sizeof d);
        v = Value(d);
        return true;
      }
      case kString: {
        std::string s;
        if (!text(s)) return false;
        v = Value(std::move(s));
        return true;
      }
      case kList: {
        uint64_t n;
        // Every item takes at least one byte: a count beyond the input is a lie.
        if (!size(n) || n > remaining()) return false;
        List items(static_cast<size_t>(n));
        for (Value& item : items)
          if (!value(item, depth + 1)) return false;
        v = Value(std::move(items));
        return true;
      }
      case kMap: {
        uint64_t n;
        if (!size(n) || n > remaining()) return false;
        Map entries;
        for (uint64_t i = 0; i < n; ++i) {
          std::string key;
          Value item;
          if (!text(key) || !value(item, depth + 1)) return false;
          entries.insert_or_assign(std::move(key), std::move(item));
        }
        v = Value(std::move(entries));
        return true;
      }
      default: return false;
    }
  }

  bool stringValue(std::string& s) {
    uint8_t tag;
    return byte(tag) && tag == kString && text(s);
  }

 private:
  size_t remaining() const { return static_cast<size_t>(end_ - p_); }
  const uint8_t* p_;
  const uint8_t* end_;
};

}  // namespace detail

inline Bytes encode(const Value& v) {
  Bytes out;
  detail::put(out, v);
  return out;
}

// The value, or nothing when the bytes are malformed or hold trailing data.
inline std::optional<Value> decode(const uint8_t* data, size_t size) {
  detail::Reader r(data, size);
  Value v;
  if (!r.value(v) || !r.atEnd()) return std::nullopt;
  return v;
}

inline Bytes encodeMethodCall(const MethodCall& call) {
  Bytes out;
  detail::put(out, Value(call.method));
  detail::put(out, call.argument);
  return out;
}

inline std::optional<MethodCall> decodeMethodCall(const uint8_t* data, size_t size) {
  detail::Reader r(data, size);
  MethodCall call;
  if (!r.stringValue(call.method) || !r.value(call.argument) || !r.atEnd()) return std::nullopt;
  return call;
}

inline Bytes encodeSuccess(const Value& result) {
  Bytes out{0};
  detail::put(out, result);
  return out;
}

inline Bytes encodeError(const std::string& code, const std::string& message,
                         const Value& details = Value()) {
  Bytes out{1};
  detail::put(out, Value(code));
  detail::put(out, Value(message));
  detail::put(out, details);
  return out;
}

inline Bytes encodeReply(const MethodReply& reply) {
  return reply.error ? encodeError(reply.error->code, reply.error->message, reply.error->details)
                     : encodeSuccess(reply.result);
}

inline std::optional<MethodReply> decodeReply(const uint8_t* data, size_t size) {
  detail::Reader r(data, size);
  uint8_t kind;
  if (!r.byte(kind)) return std::nullopt;
  MethodReply reply;
  if (kind == 0) {
    if (!r.value(reply.result)) return std::nullopt;
  } else if (kind == 1) {
    MethodError e;
    if (!r.stringValue(e.code) || !r.stringValue(e.message) || !r.value(e.details))
      return std::nullopt;
    reply.error = std::move(e);
  } else {
    return std::nullopt;
  }
  if (!r.atEnd()) return std::nullopt;
  return reply;
}

}  // namespace korvi::codec

#endif  // KORVI_CODEC_H_
