/*
 * Holds the non-template half of the JSON layer: parsing without exceptions, writers that append
 * one value to a string, and readers that check the type, and for integers the range, before
 * assigning. A Get that fails here leaves its output untouched, so a field keeps its earlier
 * value.
 */
#include "engine/Json.h"

#include <charconv>

#include <limits>

namespace Json {
std::optional<Value> Parse(std::string_view text) {
  if (text.empty()) return std::nullopt;
  Value v = Value::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (v.is_discarded()) return std::nullopt;
  return v;
}

std::string Dump(const Value& value) { return value.dump(-1, ' ', false, Value::error_handler_t::replace); }

void PutText(std::string& out, int32_t v) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
  out.append(digits, end);
}

void PutText(std::string& out, bool v) { out += v ? "true" : "false"; }

void PutText(std::string& out, const std::string& v) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char ch : v) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

bool Get(const Value& v, int32_t& out) {
  // Unsigned values are tested first because is_number_integer is true for them too: in the signed
  // branch 18446744073709551615 would arrive as -1 and pass the range test.
  if (v.is_number_unsigned()) {
    const auto u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
    out = static_cast<int32_t>(u);
    return true;
  }
  if (v.is_number_integer()) {
    const auto i = v.get<int64_t>();
    if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(i);
    return true;
  }
  return false;
}

bool Get(const Value& v, bool& out) {
  if (!v.is_boolean()) return false;
  out = v.get<bool>();
  return true;
}

bool Get(const Value& v, std::string& out) {
  if (!v.is_string()) return false;
  out = v.get_ref<const std::string&>();
  return true;
}
}  // namespace Json
