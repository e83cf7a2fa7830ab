/*
 * Makes and checks SHA-256 fingerprints of a card order joined with a salt. HashedText fixes the
 * text to hash, FullDigest hashes it, and Fingerprint keeps the leading digits. RunVerify goes the
 * other way: it parses a claimed fingerprint, a stock and a salt, then computes the digest again
 * and compares as many digits as were given. Digests are lower-case hex compared as text, so the
 * parsers lower the case of the hex they accept.
 */
#include "round/DealCommitment.h"

#include <nettle/sha2.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ostream>
#include <stdexcept>

#include "cards/Card.h"

namespace Deal {
namespace {
constexpr char kHexDigits[] = "0123456789abcdef";

std::string Hex(std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    // High half first, so the byte 0x3f becomes "3f".
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 0xf];
  }
  return out;
}

// The text in lower case when it is hex digits only and `min` to `max` of them.
std::optional<std::string> LowerHex(std::string_view text, size_t min, size_t max) {
  if (text.size() < min || text.size() > max) return std::nullopt;
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // The cast is needed because a negative char is outside the range isxdigit and tolower accept.
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}
}  // namespace

std::string NewSalt() {
  // getentropy gives at most 256 bytes a call, so kSaltBytes must not exceed that.
  std::array<uint8_t, kSaltBytes> salt{};
  // The system's secure randomness: the kernel's, or the browser's in a page.
  if (getentropy(salt.data(), salt.size()) != 0)
    // Without it the commitment would be worthless; on Linux this happens only
    // on a kernel older than 3.17.
    throw std::runtime_error(std::string("getentropy: ") + std::strerror(errno));
  return Hex(salt);
}

// The order 7, 12 with the salt "ab" gives "7 12 ab". The space after each ID keeps 1, 2 apart
// from 12, and any change to this format changes the fingerprints, so older ones would no longer
// verify.
std::string HashedText(std::span<const int32_t> dealtOrder, std::string_view salt) {
  std::string text;
  text.reserve(dealtOrder.size() * 3 + salt.size() + 1);
  for (int32_t id : dealtOrder) {
    text += std::to_string(id);
    text += ' ';
  }
  text += salt;
  return text;
}

std::string FullDigest(std::span<const int32_t> dealtOrder, std::string_view salt) {
  const std::string text = HashedText(dealtOrder, salt);
  sha256_ctx ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, text.size(), reinterpret_cast<const uint8_t*>(text.data()));
  std::array<uint8_t, SHA256_DIGEST_SIZE> digest{};
  sha256_digest(&ctx, digest.size(), digest.data());
  return Hex(digest);
}

std::string Fingerprint(std::span<const int32_t> dealtOrder, std::string_view salt) {
  return FullDigest(dealtOrder, salt).substr(0, kFingerprintDigits);
}

std::vector<int32_t> DealtOrder(std::span<const Card* const> stock) {
  std::vector<int32_t> order;
  order.reserve(stock.size());
  // Read from the back, so a stock of 5, 9, 2 gives the order 2, 9, 5.
  for (auto it = stock.rbegin(); it != stock.rend(); ++it) order.push_back((*it)->ID);
  return order;
}

std::optional<std::string> ParseFingerprint(std::string_view text, std::string& error) {
  auto hex = LowerHex(text, kFingerprintDigits, 2 * SHA256_DIGEST_SIZE);
  if (!hex) error = "the fingerprint '" + std::string(text) + "' is not 12 to 64 hex digits";
  return hex;
}

std::optional<std::vector<int32_t>> ParseStock(std::string_view text, std::string& error) {
  std::vector<int32_t> ids;
  std::bitset<kCardCount + 1> seen;
  size_t i = 0;
  while (true) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i == text.size()) break;
    size_t end = i;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    const std::string_view word = text.substr(i, end - i);
    int32_t id = 0;
    auto [stop, ec] = std::from_chars(word.data(), word.data() + word.size(), id);
    // from_chars stops at the first character it cannot use, so "12x" yields 12 and only the stop
    // test rejects it; ec catches words without a number and numbers too big for int32_t. The
    // range test must pass before the ID indexes the bitset.
    if (ec != std::errc() || stop != word.data() + word.size() || !IsValidCardId(id)) {
      error = "'" + std::string(word) + "' in the stock is not a card ID from 1 to 52";
      return std::nullopt;
    }
    if (seen[static_cast<size_t>(id)]) {
      error = "card ID " + std::to_string(id) + " is in the stock twice";
      return std::nullopt;
    }
    seen[static_cast<size_t>(id)] = true;
    ids.push_back(id);
    i = end;
  }
  // The IDs are in range and none repeats, so 52 of them are the whole deck in some order.
  if (ids.size() != static_cast<size_t>(kCardCount)) {
    error = "the stock holds " + std::to_string(ids.size()) + " card IDs, not 52";
    return std::nullopt;
  }
  return ids;
}

std::optional<std::string> ParseSalt(std::string_view text, std::string& error) {
  // The salt is hashed as text, so "AB" and "ab" would give different digests; lower case agrees
  // with what NewSalt returns.
  auto hex = LowerHex(text, 2 * kSaltBytes, 2 * kSaltBytes);
  if (!hex) error = "the salt '" + std::string(text) + "' is not 32 hex digits";
  return hex;
}

bool Matches(std::string_view fingerprint, std::span<const int32_t> dealtOrder, std::string_view salt) {
  // Without a minimum length, an empty fingerprint would match every digest.
  if (fingerprint.size() < kFingerprintDigits) return false;
  const std::string digest = FullDigest(dealtOrder, salt);
  return digest.compare(0, fingerprint.size(), fingerprint) == 0;
}

// Returns 0 for a match, 1 for a mismatch and 2 for input that does not parse, with the reason on
// err.
int RunVerify(const std::string& fingerprint, const std::string& stock, const std::string& salt, std::ostream& out,
              std::ostream& err) {
  std::string error;
  const auto shown = ParseFingerprint(fingerprint, error);
  const auto ids = shown ? ParseStock(stock, error) : std::nullopt;
  const auto key = ids ? ParseSalt(salt, error) : std::nullopt;
  // Each parse runs only if the one before it succeeded, so an empty key stands for a failure in
  // any of the three and error holds the first one.
  if (!key) {
    err << error << '\n';
    return 2;
  }
  const std::string digest = FullDigest(*ids, *key);
  if (digest.compare(0, shown->size(), *shown) == 0) {
    out << "match: the stock and the salt give the fingerprint " << *shown << '\n';
    return 0;
  }
  out << "mismatch: the stock and the salt give " << digest.substr(0, shown->size()) << ", not " << *shown << '\n';
  return 1;
}
}  // namespace Deal
