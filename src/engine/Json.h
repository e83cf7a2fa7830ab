#pragma once
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

// Plain records as JSON objects: members in stored order, no white space.
//
// A record type R lists its stored members once, in stored order, and that
// list drives both writing and reading:
//   template <>
//   struct Json::Fields<R> {
//     static constexpr std::tuple list{Json::Field{"Name", &R::Name}, ...};
//   };
// Json::ToText(record) writes the members in that order; Json::FromJson(object,
// record) assigns the members it finds and returns false when the text is not
// a readable record.
//
// Reading rules, the same for every record:
//   - an absent member keeps the field's default; unknown members are ignored;
//   - a member of the wrong type makes the whole record unreadable (a record
//     half made of defaults would look valid and be wrong), so do a number
//     with a fraction or outside 32 bits or outside its field's Range, and a
//     list with one bad element;
//   - empty text, text that is not JSON, or JSON that is not an object gives
//     no record.
namespace Json {
using Value = nlohmann::ordered_json;

// The values an integer member may hold; a stored number outside them makes
// the record unreadable, so that no arithmetic on it can overflow.
struct Range {
  int32_t min = std::numeric_limits<int32_t>::min();
  int32_t max = std::numeric_limits<int32_t>::max();
};

// Marks a member added to a record after its first files were written: it is
// left out of the text while empty, so a record without it is written exactly
// as before.
struct OmittedWhenEmpty {};
inline constexpr OmittedWhenEmpty kOmittedWhenEmpty{};

// A stored member of the record type R: its name in the text and the member.
template <class R, class T>
struct Field {
  constexpr Field(const char* n, T R::*m) : name(n), member(m) {}
  constexpr Field(const char* n, T R::*m, OmittedWhenEmpty) requires requires(const T& t) {
    t.empty();
  } : name(n), member(m), omittedWhenEmpty(true) {
  }
  constexpr Field(const char* n, T R::*m, bool (*g)(const Value&, T&)) : name(n), member(m), get(g) {}
  constexpr Field(const char* n, T R::*m, Range r) requires std::is_same_v<T, int32_t> : name(n), member(m), range(r) {}

  const char* name;
  T R::*member;
  // A member read by a rule of its own in place of Get; an absent member
  // still keeps its default.
  bool (*get)(const Value&, T&) = nullptr;
  Range range;
  bool omittedWhenEmpty = false;
};

// The stored members of a record type: see above.
template <class R>
struct Fields;

template <class R>
concept Record = requires {
  Fields<R>::list;
};

template <Record R>
Value ToJson(const R& record);
template <Record R>
bool FromJson(const Value& object, R& record);

// Parses text; std::nullopt for empty or malformed text. Never throws.
std::optional<Value> Parse(std::string_view text);
// The compact text of a value; text that is not valid UTF-8 is replaced, not thrown on.
std::string Dump(const Value& value);

// One value of a known type. False when the value has another type.
bool Get(const Value& v, int32_t& out);
bool Get(const Value& v, bool& out);
bool Get(const Value& v, std::string& out);

template <class E>
requires std::is_enum_v<E>
bool Get(const Value& v, E& out) {
  static_assert(sizeof(std::underlying_type_t<E>) <= sizeof(int32_t));
  int32_t raw = 0;
  if (!Get(v, raw)) return false;
  out = static_cast<E>(raw);  // range checks belong to the record that knows its meaning
  return true;
}

template <class T>
bool Get(const Value& v, std::vector<T>& out);

// A nested record.
template <class T>
requires std::is_class_v<T>
bool Get(const Value& v, T& out) {
  if (!v.is_object()) return false;
  T record{};
  if (!FromJson(v, record)) return false;
  out = std::move(record);
  return true;
}

template <class T>
bool Get(const Value& v, std::vector<T>& out) {
  if (!v.is_array()) return false;
  std::vector<T> items;
  items.reserve(v.size());
  for (const auto& element : v) {
    T item{};
    if (!Get(element, item)) return false;
    items.push_back(std::move(item));
  }
  out = std::move(items);
  return true;
}

// The member `name` of `object` into `field`: absent leaves the field as it is
// and succeeds; present with the wrong type fails and leaves the field as it is.
template <class T>
bool Read(const Value& object, const char* name, T& field) {
  auto it = object.find(name);
  if (it == object.end()) return true;
  return Get(*it, field);
}

// Writing goes straight from the field list to text: numbers for integers and
// enumerations, arrays for lists, objects for nested records. The round is
// saved at every step of play, and building a value tree first costs several
// times the text itself.
void PutText(std::string& out, int32_t v);
void PutText(std::string& out, bool v);
// Escaped as the JSON library writes a string: quote, backslash and control
// characters escaped, everything else as it is. The text must be valid UTF-8,
// as every text the parser accepts is (a record's texts are the game's own
// ASCII or were read from a file).
void PutText(std::string& out, const std::string& v);
template <class E>
requires std::is_enum_v<E>
void PutText(std::string& out, E v) { PutText(out, static_cast<int32_t>(v)); }
template <Record R>
void PutText(std::string& out, const R& record);
template <class T>
void PutText(std::string& out, const std::vector<T>& items) {
  out += '[';
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    PutText(out, items[i]);
  }
  out += ']';
}

// Members in the order of the list; member names are plain identifiers and
// need no escaping.
template <Record R>
void PutText(std::string& out, const R& record) {
  out += '{';
  bool first = true;
  auto put = [&](const auto& field) {
    if constexpr (requires { (record.*field.member).empty(); })
      if (field.omittedWhenEmpty && (record.*field.member).empty()) return;
    out += first ? "\"" : ",\"";
    first = false;
    out += field.name;
    out += "\":";
    PutText(out, record.*field.member);
  };
  std::apply([&](const auto&... field) { (put(field), ...); }, Fields<R>::list);
  out += '}';
}

template <Record R>
std::string ToText(const R& record) {
  std::string out;
  out.reserve(1024);  // more than a saved round or its deal: one allocation
  PutText(out, record);
  return out;
}

// The record as a value, for embedding it in other JSON: read back from its
// text, so that there is one writer.
template <Record R>
Value ToJson(const R& record) {
  return Value::parse(ToText(record));
}

template <Record R>
bool FromJson(const Value& object, R& record) {
  auto read = [&](const auto& field) {
    auto& member = record.*field.member;
    if (!field.get) {
      if (!Read(object, field.name, member)) return false;
      if constexpr (std::is_same_v<std::remove_cvref_t<decltype(member)>, int32_t>)
        return member >= field.range.min && member <= field.range.max;
      return true;
    }
    auto it = object.find(field.name);
    return it == object.end() || field.get(*it, member);
  };
  // In stored order, stopping at the first member that does not read.
  return std::apply([&](const auto&... field) { return (read(field) && ...); }, Fields<R>::list);
}

template <class T>
std::optional<T> FromText(std::string_view text) {
  auto value = Parse(text);
  if (!value || !value->is_object()) return std::nullopt;
  T record{};
  if (!FromJson(*value, record)) return std::nullopt;
  return record;
}
}  // namespace Json
