#pragma once
#include <cstdint>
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
// Json::ToJson(record) writes the members in that order; Json::FromJson(object,
// record) assigns the members it finds and returns false when the text is not
// a readable record.
//
// Reading rules, the same for every record:
//   - an absent member keeps the field's default; unknown members are ignored;
//   - a member of the wrong type makes the whole record unreadable (a record
//     half made of defaults would look valid and be wrong), so do a number
//     with a fraction or outside 32 bits, and a list with one bad element;
//   - empty text, text that is not JSON, or JSON that is not an object gives
//     no record.
namespace Json {
using Value = nlohmann::ordered_json;

// A stored member of the record type R: its name in the text and the member.
template <class R, class T>
struct Field {
  const char* name;
  T R::*member;
  // A member read by a rule of its own in place of Get; an absent member
  // still keeps its default.
  bool (*get)(const Value&, T&) = nullptr;
};
template <class R, class T>
Field(const char*, T R::*) -> Field<R, T>;
template <class R, class T>
Field(const char*, T R::*, bool (*)(const Value&, T&)) -> Field<R, T>;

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

// Writing: numbers for integers and enumerations, arrays for lists, objects
// for nested records.
inline Value Put(int32_t v) { return Value(v); }
inline Value Put(bool v) { return Value(v); }
inline Value Put(const std::string& v) { return Value(v); }
template <class E>
requires std::is_enum_v<E> Value Put(E v) { return Value(static_cast<int32_t>(v)); }
template <class T>
requires std::is_class_v<T> Value Put(const T& record) { return ToJson(record); }
template <class T>
Value Put(const std::vector<T>& items) {
  Value array = Value::array();
  for (const auto& item : items) array.push_back(Put(item));
  return array;
}
inline Value Put(const std::vector<int32_t>& items) { return Value(items); }

// Appends a member; the order of the calls is the order in the text.
template <class T>
void Write(Value& object, const char* name, const T& field) {
  object.emplace(name, Put(field));
}

template <Record R>
Value ToJson(const R& record) {
  Value object = Value::object();
  std::apply([&](const auto&... field) { (Write(object, field.name, record.*field.member), ...); }, Fields<R>::list);
  return object;
}

template <Record R>
bool FromJson(const Value& object, R& record) {
  auto read = [&](const auto& field) {
    if (!field.get) return Read(object, field.name, record.*field.member);
    auto it = object.find(field.name);
    return it == object.end() || field.get(*it, record.*field.member);
  };
  // In stored order, stopping at the first member that does not read.
  return std::apply([&](const auto&... field) { return (read(field) && ...); }, Fields<R>::list);
}

template <class T>
std::string ToText(const T& record) {
  return Dump(ToJson(record));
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
