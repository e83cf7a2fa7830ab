#pragma once
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Card;

// A commitment to a shuffled stock, shown before the deal and opened after the
// round, so that a player can check that the cards were not changed on the way.
//
// The bytes hashed are the stock's 52 card IDs in dealt order (the first card
// dealt first) as decimal text separated by single spaces, one space, then the
// salt as 32 lower-case hex digits; no line end. The fingerprint is the first
// 12 hex digits of the SHA-256 of those bytes, so that
//   printf '%s %s' "STOCK" "SALT" | sha256sum | cut -c1-12
// gives the same digits.
namespace Deal {
inline constexpr size_t kSaltBytes = 16;
inline constexpr size_t kFingerprintDigits = 12;

// A fresh salt from the system's secure randomness (never the game's seeded
// source, which decides the deals): 32 lower-case hex digits.
std::string NewSalt();
// The bytes hashed, as above.
std::string HashedText(std::span<const int32_t> dealtOrder, std::string_view salt);
// All 64 hex digits of the SHA-256 of HashedText.
std::string FullDigest(std::span<const int32_t> dealtOrder, std::string_view salt);
// The first kFingerprintDigits of FullDigest.
std::string Fingerprint(std::span<const int32_t> dealtOrder, std::string_view salt);

// The stock pile (bottom first, top last, as GameManger keeps it) in the order
// its cards are dealt: the top first.
std::vector<int32_t> DealtOrder(std::span<const Card* const> stock);

// The three arguments of a check, read from text. Each gives nothing when the
// text is not of its form, with `error` saying why.
// 12 to 64 hex digits, any case; returned in lower case.
std::optional<std::string> ParseFingerprint(std::string_view text, std::string& error);
// 52 card IDs, each of 1..52 once, separated by white space.
std::optional<std::vector<int32_t>> ParseStock(std::string_view text, std::string& error);
// 32 hex digits, any case; returned in lower case.
std::optional<std::string> ParseSalt(std::string_view text, std::string& error);

// Whether `fingerprint` (12 to 64 digits) is the start of the stock and salt's digest.
bool Matches(std::string_view fingerprint, std::span<const int32_t> dealtOrder, std::string_view salt);

// The check of the command line: 0 and "match" when the stock and salt give the
// fingerprint, 1 and "mismatch" with the recomputed digits when not, 2 with a
// message on `err` when an argument is malformed.
int RunVerify(const std::string& fingerprint, const std::string& stock, const std::string& salt, std::ostream& out,
              std::ostream& err);
}  // namespace Deal
